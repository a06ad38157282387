// The dialogs' predicates the dispatchers ask, forwarded to the windows the main window owns.

#include "main/MainDialogs.h"

#include "main/Main.h"

#include "admin/AddQuote.h"
#include "admin/ResultOperation.h"

// --- the dialogs the window owns ---

bool TMainDialogs::IsWindowOpen(const QString& WindowClass) {
    // A closed window waits for its deletion: only a shown one is open.
    return IsWindowShowing(WindowClass);
}

bool TMainDialogs::IsWindowShowing(const QString& WindowClass) {
    for (const QPointer<TSimpleWindow>& W : OwnedWindows(&FMain))
        if (W && W->ClassName() == WindowClass && W->isVisible())
            return true;
    return false;
}

void TMainDialogs::CloseWindow(const QString& WindowClass) {
    for (const QPointer<TSimpleWindow>& W : OwnedWindows(&FMain))
        if (W && W->ClassName() == WindowClass)
            W->close();
}

void TMainDialogs::ShowMemoMessage(const QString& Caption, const QString& LabelText,
                                const QString& MessageText) {
    FMain.ShowNotice(Caption + QStringLiteral("\n") + LabelText + QStringLiteral("\n") + MessageText, 0, false);
}

void TMainDialogs::ShowResultOperationForm(const QString& MessageText, int SuccessCount, int UnsuccessCount) {
    ::ShowResultOperationForm(&FMain, MessageText, SuccessCount, UnsuccessCount);
}

void TMainDialogs::AddQuoteFillSymbols(const QString& SymbolToSelect) {
    if (AddQuoteForm)
        AddQuoteForm->FillSymbols(SymbolToSelect);
}
