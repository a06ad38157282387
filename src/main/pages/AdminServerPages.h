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
#include "grids/ServerGridFill.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <map>

class QAction;
class QPushButton;
class QWidget;
class TPageContext;
class TStringGrid;
class TEditorWait;

class TAdminServerPages : public QObject {
    Q_OBJECT
public:
    // What the page asks of the shell and, through it, of the administrator's other pages.
    struct THooks {
        // The prototype servers are no longer the manager's: when their page is the chosen one, the
        // bar goes to the archived accounts page (if it shows).
        std::function<void()> LeavePrototypeServersPage;
        // The plug-ins grid shares the option settings grid's one remembered sort column.
        std::function<void(int Column)> RememberSortColumn;
        std::function<void(TStringGrid* Grid)> SortByOptionSettingColumn;
        // A server restart is about to be asked: the archived accounts cannot be loaded meanwhile.
        std::function<void()> ServerRestarting;
    };
    // The sub-page holders of the administrator tab the page builds its grids into, and the tab's
    // tool strip its plug-in buttons go into.
    struct THolders {
        QWidget *Monitor = nullptr, *MainSettings = nullptr, *DataFeeds = nullptr, *IPAccess = nullptr,
                *Plugins = nullptr, *Journals = nullptr, *PrototypeServers = nullptr;
        QWidget* ToolStrip = nullptr;
    };

    TAdminServerPages(TPageContext& Context, THooks Hooks);

    // Builds the seven grids and the plug-in buttons (hidden) into the holders.
    void CreateControls(const THolders& Holders);
    // Wires the grids' events and the plug-ins grid's menu; after the window's grid menus exist.
    // PluginAdd and PluginEdit: the window's actions of the plug-in editor.
    void Create(QAction* PluginAdd, QAction* PluginEdit);
    TStringGrid* MonitorGrid() const { return FMonitorGrid; }
    TStringGrid* MainSettingsGrid() const { return FMainSettingsGrid; }
    TStringGrid* PluginsSettingsGrid() const { return FPluginsSettingsGrid; }
    TStringGrid* JournalsGrd() const { return FJournalsGrd; }
    TStringGrid* IPAccessGrid() const { return FIPAccessGrid; }
    TStringGrid* DataFeedsGrid() const { return FDataFeedsGrid; }
    TStringGrid* PrototypeServersGrid() const { return FPrototypeServersGrid; }
    // The plug-in page's buttons of the tool strip, in bar order.
    QList<QWidget*> PluginToolButtons() const;

    // Whether the server list of that control waits for the verdict of its own change.
    bool IsListWaiting(TMainControl Control) const;

    // The grid types this class draws; false for the others.
    bool RefreshGrid(TGridType GridType);
    // After a sub-page button (its object name): what the page asks of the server when it opens.
    void PageShown(const QString& ButtonName);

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
    // Shows a listed journal file from the journal folder on this computer.
    void OpenJournalFile(int FileIndex);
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
    TPageContext& FContext;
    THooks FHooks;
    TStringGrid *FMonitorGrid = nullptr, *FMainSettingsGrid = nullptr, *FPluginsSettingsGrid = nullptr,
                *FJournalsGrd = nullptr, *FIPAccessGrid = nullptr, *FDataFeedsGrid = nullptr,
                *FPrototypeServersGrid = nullptr;
    void CreatePluginControls(QWidget* ToolStrip);
    void CreatePluginMenu(QAction* PluginAdd, QAction* PluginEdit);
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
