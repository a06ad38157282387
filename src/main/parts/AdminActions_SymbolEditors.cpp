// The openers of the symbol editor (new symbol from its action and the administrator symbols page's
// button, change from the symbols tab's menu for the selected symbol), of the symbol group and
// holiday editors, and of the quote history import (the symbols page's archive button).

#include "main/parts/AdminActions.h"

#include "admin/AddSymbol.h"
#include "admin/HolidayOperations.h"
#include "admin/SymbolGroupOperations.h"
#include "admin/UpdateArchive.h"

#include "main/pages/AdminReferencePages.h"
#include "main/pages/PageContext.h"

#include "ClientLayer/Captions.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QPushButton>

void TAdminActions::CreateSymbolEditorActions() {
    if (QAction* NewSymbol = FLinks.ANewSymbol) {
        connect(NewSymbol, &QAction::triggered, this, [this] {
            if (FContext.IsServerConnected())
                ShowAddSymbol(FContext.Window(), FContext.Session(), QString());
        });
        connect(FReferencePages.NewSymbolBtn, &QPushButton::clicked, NewSymbol, &QAction::trigger);
    }
    // Changing needs a selected symbol and the connection.
    for (QAction* Change : {FLinks.AEditSymbol, FLinks.AChangeSymbol})
        connect(Change, &QAction::triggered, this, [this] {
            const QString Name = FContext.Session().SelectedSymbol();
            if (!Name.isEmpty() && FContext.IsServerConnected())
                ShowAddSymbol(FContext.Window(), FContext.Session(), Name);
        });
    // Enabled while the server reports its quote archive available.
    if (QPushButton* Button = FReferencePages.UpdateArchiveBtn) {
        Button->setEnabled(false);
        connect(Button, &QPushButton::clicked, this, [this] {
            bool* Reload = FLinks.IsReloadArchiveFromFile;
            ShowUpdateArchive(FContext.Window(), FContext.Session(),
                              {[Reload] { return *Reload; }, [Reload](bool Value) { *Reload = Value; }});
        });
    }
    CreateSymbolGroupEditorActions();
}

namespace {

// The ID the selected row of an administrator grid holds; -1 without one.
int SelectedRowID(TStringGrid* Grid) {
    if (!Grid || Grid->Row() < 1)
        return -1;
    bool Ok = false;
    const int ID = Grid->Objects(0, Grid->Row()).toInt(&Ok);
    return Ok ? ID : -1;
}

} // namespace

void TAdminActions::CreateSymbolGroupEditorActions() {
    // The symbol group editor: new from its action and the symbol groups page's button, change for
    // the selected row while connected.
    auto Connect = [this](QAction* A, QPushButton* Button, std::function<void()> Open) {
        if (!A)
            return;
        connect(A, &QAction::triggered, this, Open);
        if (Button)
            connect(Button, &QPushButton::clicked, A, &QAction::trigger);
    };
    Connect(FLinks.ANewSymbolGroup, FReferencePages.NewSymbolGroupBtn,
            [this] { ShowSymbolGroupOperations(FContext.Window(), FContext.Session(), -1); });
    Connect(FLinks.AModifySymbolGroup, nullptr, [this] {
        if (!FContext.IsServerConnected()) {
            FContext.ShowNotice(cCUTnoConnectToServer, 5000, false);
            return;
        }
        if (const int ID = SelectedRowID(FReferencePages.SymbolGroupsGrid()); ID >= 0)
            ShowSymbolGroupOperations(FContext.Window(), FContext.Session(), ID);
    });
    // The holiday editor likewise, from the holidays page.
    Connect(FLinks.NewHolidayAct, FReferencePages.NewHolidayBtn,
            [this] { ShowHolidayOperations(FContext.Window(), FContext.Session(), -1); });
    Connect(FLinks.ModifyHolidayAct, nullptr, [this] {
        if (const int ID = SelectedRowID(FReferencePages.HolidaysGrid()); ID >= 0)
            ShowHolidayOperations(FContext.Window(), FContext.Session(), ID);
    });
}

// The quote history import, from the administrator symbols page's button.
void TAdminActions::SetUpdateArchiveBtnEnabled(bool Enabled) {
    if (QPushButton* Button = FReferencePages.UpdateArchiveBtn)
        Button->setEnabled(Enabled);
}
