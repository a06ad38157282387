#pragma once

// Keeps a refused text from being pasted into a line edit, whichever way Qt pastes: the paste
// shortcuts (Ctrl+V, Shift+Insert), the context menu's Paste, drag and drop, and the middle-button
// paste of the selection. The guard lives as long as its edit (it is the edit's child).

#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;
class TKELMSpinEdit;
namespace Structure {
class TSymbol;
}

class TPasteGuard : public QObject {
    Q_OBJECT
public:
    using TAccept = std::function<bool(const QString& Text)>;
    TPasteGuard(QLineEdit* Edit, TAccept Accept);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool ShowContextMenu(const QPoint& GlobalPos);

    QLineEdit* FEdit;
    TAccept FAccept;
};

// PriceEditPasteProc: a price edit takes a paste only of a number from 0 to 9999999.
TPasteGuard* InstallPriceEditPasteGuard(QLineEdit* Edit, const QLocale& Locale = QLocale());
TPasteGuard* InstallPriceEditPasteGuard(TKELMSpinEdit* SpinEdit, const QLocale& Locale = QLocale());

// SetSpinEditPrecision: the price edit's decimals and increment from its symbol.
void SetSpinEditPrecision(TKELMSpinEdit* SpinEdit, const Structure::TSymbol* Symbol);
