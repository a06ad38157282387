// The main window's openers of the symbol editor (new symbol from its action and the administrator
// symbols page's button, change from the symbols tab's menu for the selected symbol) and of the
// quote history import (the symbols page's archive button).

#include "main/Main.h"

#include "admin/AddSymbol.h"
#include "admin/HolidayOperations.h"
#include "admin/SymbolGroupOperations.h"
#include "admin/UpdateArchive.h"

#include "main/pages/AdminReferencePages.h"
#include "main/pages/SymbolsPage.h"

#include "ClientLayer/Captions.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QPushButton>

void TMainForm::CreateSymbolEditorActions() {
    if (QAction* NewSymbol = ActionByName(QStringLiteral("ANewSymbol"))) {
        connect(NewSymbol, &QAction::triggered, this, [this] {
            if (IsServerConnected())
                ShowAddSymbol(this, *this, QString());
        });
        connect(AdminReferencePages->NewSymbolBtn, &QPushButton::clicked, NewSymbol, &QAction::trigger);
    }
    // Changing needs a selected symbol and the connection.
    for (QAction* Change : {AEditSymbol, AChangeSymbol})
        connect(Change, &QAction::triggered, this, [this] {
            const QString Name = SelectedSymbol();
            if (!Name.isEmpty() && IsServerConnected())
                ShowAddSymbol(this, *this, Name);
        });
    // Enabled while the server reports its quote archive available.
    if (QPushButton* Button = AdminReferencePages->UpdateArchiveBtn) {
        Button->setEnabled(false);
        connect(Button, &QPushButton::clicked, this, [this] {
            ShowUpdateArchive(this, *this,
                              {[this] { return IsReloadArchiveFromFile; },
                               [this](bool Value) { IsReloadArchiveFromFile = Value; }});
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

void TMainForm::CreateSymbolGroupEditorActions() {
    // The symbol group editor: new from its action and the symbol groups page's button, change for
    // the selected row while connected.
    auto Connect = [this](const char* Action, QPushButton* Button, std::function<void()> Open) {
        QAction* A = ActionByName(QLatin1String(Action));
        if (!A)
            return;
        connect(A, &QAction::triggered, this, Open);
        if (Button)
            connect(Button, &QPushButton::clicked, A, &QAction::trigger);
    };
    Connect("ANewSymbolGroup", AdminReferencePages->NewSymbolGroupBtn,
            [this] { ShowSymbolGroupOperations(this, *this, -1); });
    Connect("AModifySymbolGroup", nullptr, [this] {
        if (!IsServerConnected()) {
            ShowNotice(cCUTnoConnectToServer, 5000, false);
            return;
        }
        if (const int ID = SelectedRowID(AdministratorPages[5].Grid); ID >= 0)
            ShowSymbolGroupOperations(this, *this, ID);
    });
    // The holiday editor likewise, from the holidays page.
    Connect("NewHolidayAct", AdminReferencePages->NewHolidayBtn,
            [this] { ShowHolidayOperations(this, *this, -1); });
    Connect("ModifyHolidayAct", nullptr, [this] {
        if (const int ID = SelectedRowID(AdministratorPages[6].Grid); ID >= 0)
            ShowHolidayOperations(this, *this, ID);
    });
}

// The quote history import, from the administrator symbols page's button.
void TMainForm::SetUpdateArchiveBtnEnabled(bool Enabled) {
    if (QPushButton* Button = AdminReferencePages->UpdateArchiveBtn)
        Button->setEnabled(Enabled);
}
