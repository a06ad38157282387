#pragma once

// TAdminServerPages: the administrator's pages that configure and watch the trade server: the
// monitor with its reload and restart buttons, the main settings grid and its Apply, the journal
// files and their download, the plug-ins list, and the three server lists edited in their grids
// (address ranges, data feeds, prototype servers). The grid writers are grids/ServerGridFill.
//
// A change typed into a list goes to the server only when it is valid; the grid waits (disabled)
// for the server's answer, and the lists change only when the server's own list arrives.

#include "ClientLayer/KelmTypes.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"

#include <QObject>
#include <QStringList>

class TMainForm;
class TPageButton;
class TStringGrid;

class TAdminServerPages : public QObject {
    Q_OBJECT
public:
    explicit TAdminServerPages(TMainForm& Main);

    TMainForm& MF;

    // Wires the grids' events; after the window's controls exist.
    void Create();
    TStringGrid* MonitorGrid() const;
    TStringGrid* MainSettingsGrid() const;
    TStringGrid* PluginsSettingsGrid() const;
    TStringGrid* JournalsGrd() const;
    TStringGrid* IPAccessGrid() const;
    TStringGrid* DataFeedsGrid() const;
    TStringGrid* PrototypeServersGrid() const;

    // The grid types this class draws; false for the others.
    bool RefreshGrid(TGridType GridType);
    // After a sub-page button: what the page asks of the server when it opens.
    void PageShown(TPageButton* Button);

    // --- main settings ---
    void RefreshMainSettingsGridHead();
    void MainSettingsGridEditCellDone(int ACol, int ARow);
    // Reads the grid into a copy of the settings and sends it when every value converts.
    void ApplyMainSettings();

    // --- monitor ---
    void MonitorGridButtonClick(int ACol, int ARow);

    // --- journals ---
    void JournalsGrdClickCell(int ARow, int ACol);
    void JournalsGrdDblClickCell(int ARow, int ACol);
    void DownloadJournalFile(int FileIndex);
    void UpdateJournalFile(int FileIndex);
    // The name the server knows a listed file by.
    static QString ServerJournalName(const QString& FileName);

    // --- plug-ins ---
    // The plug-ins the grid lists (the console has no request that reads them).
    QStringList Plugins;
    void PluginEditActionExecute();

    // --- server lists ---
    void IPAccessGridClickCell(int ARow, int ACol);
    void DataFeedsGridClickCell(int ARow, int ACol);
    void PrototypeServersGridClickCell(int ARow, int ACol);
    void RedrawPrototypeServerGrid();

private:
    void SetEditingMode(TStringGrid* Grid, bool Editing);
    // The answer handler of a list change: the usual handling; on a refusal the grid is usable
    // again and shows the model's list; after a prototype server change the server's list is read.
    TRequestAnswerHandler ListChangeAnswer(TMainControl Grid, TGridType GridType);
    bool CheckConnected();
};
