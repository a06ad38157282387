#include "admin/EditorKeyFilter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>

namespace {

class TCharFilterObject : public QObject {
public:
    TCharFilterObject(QLineEdit* Edit, TCharFilter Filter) : QObject(Edit), FEdit(Edit), FFilter(std::move(Filter)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched != FEdit || Event->type() != QEvent::KeyPress)
            return false;
        auto* Key = static_cast<QKeyEvent*>(Event);
        const QString Text = Key->text();
        // Backspace reaches the filter as #8, as the filters expect; other control keys pass.
        if (Text.size() != 1 || (Text[0].unicode() < 32 && Text[0] != QChar(8)))
            return false;
        if (Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        TEditState State;
        State.Text = FEdit->text();
        State.SelStart = FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
        State.SelLength = int(FEdit->selectedText().size());
        QChar C = Text[0];
        FFilter(State, C);
        return C.isNull();
    }

private:
    QLineEdit* FEdit;
    TCharFilter FFilter;
};

} // namespace

void InstallCharFilter(QLineEdit* Edit, TCharFilter Filter) {
    Edit->installEventFilter(new TCharFilterObject(Edit, std::move(Filter)));
}
