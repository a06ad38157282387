/*
 * Puts caller-supplied filters between the keyboard and a text field. Each event filter object is
 * a child of the widget it watches, so it is deleted with it. A key is turned into a character and
 * a TEditState (text, selection start and length), the filter judges them, and a character set to
 * null swallows the key. Spin edits take the same kind of filter through their OnKeyPress
 * callback, with their limits, precision and value added to the state.
 */
#include "admin/EditorKeyFilter.h"

#include "components/KELMSpinEdit/KELMSpinEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>

#include <algorithm>

namespace {

// Judges single typed characters. The state is a scratch copy here: what the filter does to it is
// dropped, and only whether the character came back null counts.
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
        // Without a selection selectionStart gives -1, so the caret's position stands in for it.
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

// Qt calls the filter installed last first, so on a field with several, one that swallows a key
// hides it from those installed earlier.
void InstallCharFilter(QLineEdit* Edit, TCharFilter Filter) {
    Edit->installEventFilter(new TCharFilterObject(Edit, std::move(Filter)));
}

namespace {

// Unlike TCharFilterObject, this one also hands paste, copy and Backspace to the filter, as the
// codes KeyPaste, KeyCopy and KeyBackspace, and writes the filter's changes back to the field.
class TEditFilterObject : public QObject {
public:
    TEditFilterObject(QLineEdit* Edit, TEditFilter Filter) : QObject(Edit), FEdit(Edit), FFilter(std::move(Filter)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched != FEdit || Event->type() != QEvent::KeyPress || FEdit->isReadOnly())
            return false;
        auto* Key = static_cast<QKeyEvent*>(Event);
        QChar C;
        if (Key->matches(QKeySequence::Paste))
            C = QChar(KeyPaste);
        else if (Key->matches(QKeySequence::Copy))
            C = QChar(KeyCopy);
        else if (Key->key() == Qt::Key_Backspace)
            C = QChar(KeyBackspace);
        else if (Key->text().size() == 1 && Key->text()[0].isPrint() &&
                 !(Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            C = Key->text()[0];
        else
            return false;
        TEditState State;
        State.Text = FEdit->text();
        State.SelStart = FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
        State.SelLength = int(FEdit->selectedText().size());
        const TEditState Before = State;
        FFilter(State, C);
        // Written only when something differs, because setText drops the field's undo history. It
        // also moves the caret to the end, so the caret or selection is set after it.
        if (State.Text != Before.Text || State.SelStart != Before.SelStart || State.SelLength != Before.SelLength) {
            FEdit->setText(State.Text);
            if (State.SelLength > 0)
                FEdit->setSelection(State.SelStart, State.SelLength);
            else
                FEdit->setCursorPosition(State.SelStart);
        }
        // A filter that inserts the character itself must null it. With "12" and key 5, a filter
        // that sets "125" and nulls C leaves "125"; with C kept, the field would add the 5 again.
        return C.isNull();
    }

private:
    QLineEdit* FEdit;
    TEditFilter FFilter;
};

class TKeyWatch : public QObject {
public:
    TKeyWatch(QWidget* Widget, std::function<void()> Before, std::function<void()> After)
        : QObject(Widget), FBefore(std::move(Before)), FAfter(std::move(After)) {}

protected:
    // While a key is held down, Before runs at each repeated press, but After runs once, at the
    // real release. The event is never swallowed.
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::KeyPress && FBefore)
            FBefore();
        else if (Event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(Event)->isAutoRepeat() && FAfter)
            FAfter();
        return false;
    }

private:
    std::function<void()> FBefore, FAfter;
};

} // namespace

void InstallEditFilter(QLineEdit* Edit, TEditFilter Filter) {
    Edit->installEventFilter(new TEditFilterObject(Edit, std::move(Filter)));
}

TNumericEditState SpinEditState(const TKELMSpinEdit* Edit) {
    TNumericEditState State;
    const QLineEdit* Line = Edit->EditText();
    State.Text = Line->text();
    State.SelStart = Line->hasSelectedText() ? Line->selectionStart() : Line->cursorPosition();
    State.SelLength = int(Line->selectedText().size());
    // The cast is needed because the limits are reached through a non-const accessor; they are
    // only read here.
    State.MinFloatValue = const_cast<TKELMSpinEdit*>(Edit)->ValueConstraints().MinFloat();
    State.MaxFloatValue = const_cast<TKELMSpinEdit*>(Edit)->ValueConstraints().MaxFloat();
    State.Precision = Edit->Rules().Precision;
    State.FloatValue = Edit->FloatValue();
    return State;
}

void PutSpinText(TKELMSpinEdit* Edit, const QString& Text, int Caret) {
    // The caret is brought into the text: for "12", 5 becomes 2 and -1 becomes 0.
    Edit->EditText()->Apply({Text, std::clamp(Caret, 0, int(Text.size())), 0});
}

void InstallSpinCharFilter(TKELMSpinEdit* Edit, TSpinCharFilter Filter) {
    // Assigning OnKeyPress replaces any handler set before, so a spin edit has one such filter at
    // a time. Key is passed by reference, so the filter's change to it reaches the caller.
    Edit->OnKeyPress = [Edit, Filter = std::move(Filter)](QWidget*, QChar& Key) {
        TNumericEditState State = SpinEditState(Edit);
        const TNumericEditState Before = State;
        Filter(State, Key);
        if (State.Text != Before.Text || State.SelStart != Before.SelStart || State.SelLength != Before.SelLength)
            Edit->EditText()->Apply({State.Text, State.SelStart, State.SelLength});
    };
}

void InstallKeyWatch(QWidget* Widget, std::function<void()> Before, std::function<void()> After) {
    Widget->installEventFilter(new TKeyWatch(Widget, std::move(Before), std::move(After)));
}

// The clipboard is looked up at each call and not kept, so the application object must exist when
// the functions are called.
TClipboardAccess SystemClipboard() {
    return {[] { return QGuiApplication::clipboard()->text(); }, [] { QGuiApplication::clipboard()->clear(); }};
}
