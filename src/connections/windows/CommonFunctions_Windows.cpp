#include "connections/windows/CommonFunctions_Windows.h"

#include "ClientLayer/Captions.h"
#include "components/KELMSpinEdit/KELMSpinEdit.h"
#include "connections/windows/SystemMessage.h"
#include "windows/WindowClasses.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

int GetMaxLabelWidth(const QWidget* Window) {
    int Result = 0;
    if (Window)
        for (const QLabel* Label : Window->findChildren<QLabel*>())
            Result = std::max(Result, Label->width());
    return Result;
}

bool CheckEditsNotEmpty(QWidget* Panel) {
    if (!Panel)
        return true;
    for (QObject* Child : Panel->children()) {
        auto* Edit = qobject_cast<QLineEdit*>(Child);
        if (!Edit || !Edit->isVisibleTo(Panel) || Edit->objectName() == QStringLiteral("AssetEdt"))
            continue;
        if (Edit->text().trimmed().isEmpty()) {
            QWidget* Owner = MainWindow() ? MainWindow()->MainWindowWidget() : Panel->window();
            ShowSystemMessage(Owner, cMFEmptyField, 1000);
            Edit->setFocus();
            return false;
        }
    }
    return true;
}

bool CheckServerConnected() {
    IMainWindow* Main = MainWindow();
    if (Main && Main->IsServerConnected())
        return true;
    ShowSystemMessage(Main ? Main->MainWindowWidget() : nullptr, cMCPNoConnectToServer, 3000);
    return false;
}

void FilterSpinEditDecimalKey(TKELMSpinEdit* SpinEdit, int N, QChar& Key, const QLocale& Locale) {
    if (!SpinEdit) {
        Key = QChar();
        return;
    }
    const QString Separator = Locale.decimalPoint();
    const QString Text = SpinEdit->Text();
    const int Caret = SpinEdit->SelStart();
    const ushort Code = Key.unicode();
    if (Code == 3 || Code == 8)
        return;
    if (Code == 22) {
        QClipboard* Clipboard = QGuiApplication::clipboard();
        QString Pasted = Clipboard->text();
        bool IsNumber = false;
        Locale.toDouble(Pasted, &IsNumber);
        if (!IsNumber) {
            Key = QChar();
            return;
        }
        SpinEdit->SetText(QString());
        const int At = Pasted.indexOf(Separator);
        if (At >= 0 && Pasted.size() - At - 1 > N) {
            Pasted.truncate(At + 1 + N);
            Clipboard->setText(Pasted);
        }
        return;
    }
    if (Key == QLatin1Char(',') || Key == QLatin1Char('.')) {
        // A second separator is refused whatever the locale's separator is.
        if (Text.isEmpty() || QString(Key) != Separator || Text.contains(Separator))
            Key = QChar();
        return;
    }
    if (Key == QLatin1Char('-')) {
        // One sign, and only in front of the number.
        if (Caret != 0 || Text.contains(QLatin1Char('-')))
            Key = QChar();
        return;
    }
    if (Key.isDigit() && Code < 128) {
        const int At = Text.indexOf(Separator);
        if (At >= 0 && Text.size() - At - Separator.size() == N)
            Key = QChar();
        else if (const int Minus = Text.indexOf(QLatin1Char('-')); Minus >= 0 && Caret <= Minus)
            Key = QChar();
        return;
    }
    Key = QChar();
}
