#pragma once

// TAdminServerPages: the administrator's pages that configure and watch the trade server: the
// monitor with its reload and restart buttons, the main settings grid and its Apply, the journal
// files and their download, the plug-ins list, and the three server lists edited in their grids
// (address ranges, data feeds, prototype servers). The grid writers are grids/ServerGridFill.
//
// A change typed into a list goes to the server only when it is valid; the grid waits (disabled)
// for the server's answer, and the lists change only when the server's own list arrives.

#include "ClientLayer/KelmTypes.h"
#include "grids/ServerGridFill.h"
#include "NetworkLayer/Unit_CallbackedMessage.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"

#include <QObject>
#include <QStringList>

#include <map>

class QPushButton;
class TMainForm;
class TPageButton;
class TStringGrid;
class TEditorWait;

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

    // Whether the server list of that control waits for the verdict of its own change.
    bool IsListWaiting(TMainControl Control) const;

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
    // The plug-ins the grid lists and the Edit item opens: the one list of them (the console has
    // no request that reads or changes plug-ins).
    std::vector<ServerGridFill::TServerPluginInfo> Plugins;
    // The tool-bar buttons of the page, in bar order; the console has nothing for them to send.
    QPushButton *AddPluginBtn = nullptr, *PluginMoveUpBtn = nullptr, *PluginMoveDownBtn = nullptr,
                *RemovePluginBtn = nullptr, *EditPluginBtn = nullptr, *ChangePluginStatusBtn = nullptr,
                *UploadPluginBtn = nullptr;
    void PluginEditActionExecute();
    // The plug-in of the grid's chosen row; none without one.
    const ServerGridFill::TServerPluginInfo* ChosenPlugin() const;

    // --- server lists ---
    void IPAccessGridClickCell(int ARow, int ACol);
    void DataFeedsGridClickCell(int ARow, int ACol);
    void PrototypeServersGridClickCell(int ARow, int ACol);
    void RedrawPrototypeServerGrid();

private:
    void CreatePluginControls();
    void SetEditingMode(TStringGrid* Grid, bool Editing);
    // The answer handler of a list change: the usual handling; after the verdict, or none in time,
    // the grid is usable again and shows the model's list (with the reason of a refusal or of the
    // silence); after a prototype server change the server's list is read.
    TRequestAnswerHandler ListChangeAnswer(TMainControl Grid, TGridType GridType);
    // The waits of the server lists (by their grid) and of the main settings' Apply.
    std::map<TMainControl, TEditorWait*> FListWaits;
    TEditorWait* FMainSettingsWait = nullptr;
    // What the three server lists share. ActionCol holds "Edit" (then "Apply" or "Add"); the
    // column after it "Delete" (then "Cancel").
    void StartRowEditing(TStringGrid* Grid, int ARow, int ActionCol);
    void StartAddRow(TStringGrid* Grid, int ARow, int ActionCol, const QString& Label);
    void CancelRowEditing(TStringGrid* Grid, TGridType GridType);
    // Asks before What is deleted; on yes the list's grid waits and Send sends the deletion with
    // the list's answer handler.
    void AskDeletion(const QString& What, TMainControl Control, TGridType GridType,
                     std::function<void(TServerRequests&, TRequestAnswerHandler)> Send);
    bool CheckConnected();
    // A prototype server row between showing and editing: the grid's mode, and the texts of the
    // row's two action cells.
    void SetPrototypeRowMode(bool Editing, const QString& Col2Text, const QString& Col3Text, int ARow);
};
