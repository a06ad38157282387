#pragma once

// TMainGridHeads: the header rows of the main window's grids, their popup menus and saved layouts.
//
// Every grid's header row from the head table (GridHeadTable.h), the grids' popup menus with "Auto
// arrange" and "Columns", and the profile's saved layouts applied over the heads. It reaches the
// grids and menus by the window's look-ups, the refresh queue through the pages' context, and the
// rights over the columns through the shell's hooks.

#include "ClientLayer/KelmTypes.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class TOptionsSection;
class TPageContext;
class TPositionsPane;
class TReportsPage;
class TRiskDeskPage;
class TStringGrid;
struct TGridHead;

class TMainGridHeads : public QObject {
    Q_OBJECT
public:
    // The pages whose grids get a start-up layout of their own.
    struct TPages {
        TReportsPage& Reports;
        TPositionsPane& Positions;
        TRiskDeskPage& RiskDesk;
    };
    // What the heads ask of the shell.
    struct THooks {
        // The window's grid and menu of that object name; none when absent.
        std::function<TStringGrid*(const QString& Name)> GridByName;
        std::function<QMenu*(const QString& Name)> MenuByName;
        // The profile in use (start-up replaces it).
        std::function<TOptionsSection*()> Profile;
        // The rights over the row-button and check-box columns.
        std::function<void()> ApplyRowButtonColumnRights;
        std::function<void()> ApplyCheckBoxColumnRights;
    };

    // Window: the main window, which owns the grids and the popups made here and whose grids the
    // layouts are saved from.
    TMainGridHeads(TPageContext& Context, QWidget& Window, TPages Pages, THooks Hooks);
    // The grids' shared column-menu hooks point here: they go with this object.
    ~TMainGridHeads() override;

    // The grids' popup menus and the hooks of the column menus; once, after the window's menus exist.
    void CreateGridMenus();
    // Every head again (a language change keeps the columns' state since start).
    void GridHead();
    // The start-up step: the heads and the columns hidden until the profile's layouts arrive.
    void StartupGridHead();
    // The profile's layouts over the heads, kept usable and within the rights.
    void ApplyGridLayouts(const TOptionsSection* Root);
    // The server now offers nothing but options: the symbol columns the manager hid, among those
    // options do without, are remembered so the layouts keep them hidden after the session.
    void RememberHiddenSymbolColumns();
    void SaveGridLayouts(bool WasOnlyOptions);
    void SaveGridLayouts(TOptionsSection& Root);
    // Single heads the options and rights change.
    void DrawTradeGridHead();
    void RedrawReportAccountGridHead();
    void RedrawReportGroupGridHead();
    void RedrawCurrentPositionsGridHead();

private:
    void BuildGridHead(const TGridHead& Head);
    void AutoSizeMenuClick(TStringGrid* Grid, TGridType GridType);
    void GridPopupColumnClick(TGridType GridType, QAction* Item);
    static void KeepHeadUsable(TStringGrid* Grid);

    TPageContext& FContext;
    QWidget& FWindow;
    TPages FPages;
    THooks FHooks;
    bool FHeadsBuilt = false;
};
