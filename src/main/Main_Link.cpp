// What the session asks of the window itself: notices and questions.

#include "main/MainForm.h"

#include "ClientLayer/Captions.h"
#include "connections/windows/SystemMessage.h"

#include <QPointer>
#include <QTimer>

#include <memory>

// Model upkeep (accounts and groups) is in Main_Upkeep.cpp.

// --- Notices ---

void TMainForm::ShowNotice(const QString& Text, int HideDelayMs, bool Modal) {
    // No text, no notice: a window whose refusal the result check already told passes none.
    if (Text.isEmpty())
        return;
    Note(QStringLiteral("Notice: ") + Text);
    if (!isVisible())
        return;
    auto* Notice =
        new TSystemMessageForm(this, Text, false, QImage(), HideDelayMs > 0, HideDelayMs, Modal, false);
    if (Modal) {
        delete Notice;
        return;
    }
    // An editor tells of a bad field and then puts the focus on it: once it has, the notice moves
    // off the field and waits for the manager to change it.
    if (HideDelayMs > 0)
        QTimer::singleShot(0, Notice, [this, Notice = QPointer<TSystemMessageForm>(Notice)] {
            if (Notice)
                if (QWidget* Field = FieldInFocus(this))
                    Notice->AnchorToField(Field);
        });
}

void TMainForm::AskQuestion(const QString& Text, std::function<void(bool Yes)> Answer) {
    // Never inside the caller: the question runs its own modal loop.
    QTimer::singleShot(0, this, [this, Text, Answer = std::move(Answer)] {
        // On the heap, as every window of the program is made.
        const auto Question = std::make_unique<TSystemMessageForm>(this, Text, CWCtYes, CWCtNO);
        if (Answer)
            Answer(Question->ModalResult() == TSystemMessageForm::mrOk);
    });
}

// --- Automatic copy trading ---

// --- what the dispatchers ask about accounts, answered by the account tabs ---
