#pragma once

// TOperationActions: the main window's actions of an account's history: the account report window
// (AClientOperation), the closed-trade editor for a new trade (ANewOperation) and for the report's
// chosen trade (ModifyOperationAct, and the trade report's AReportModifyOperation), the deletion of
// that trade (DeleteOperationAct) and its recovery to a position (ARecoverToPosition, run by the
// trade actions). It works over the pages' context; the window hands it its actions, typed.

#include <QObject>

class QAction;
class TPageContext;
class TStringGrid;
struct TDealParams;
struct TOperationsOpeners;

class TOperationActions : public QObject {
    Q_OBJECT
public:
    TOperationActions(TPageContext& Context, QObject* Parent);

    // The application menu's actions; none: that action is left alone.
    struct TActions {
        QAction *AClientOperation = nullptr, *ANewOperation = nullptr, *ModifyOperationAct = nullptr,
                *DeleteOperationAct = nullptr, *ARecoverToPosition = nullptr;
    };
    // Connects the actions to their handlers; after the actions exist.
    void Create(const TActions& Actions);

    // The closed-trade editor: a new trade of the account, an existing trade by ID; the deletion of
    // a trade, asked about first; its recovery to a position through ARecoverToPosition.
    void NewOperation(int TraderID);
    void ModifyOperation(int DealID);
    void DeleteOperation(int DealID);
    void RecoverToPosition(int DealID);
    // The editor over the given trade (the trade report's change of a closed trade).
    void ShowChangeOperation(const TDealParams& Params);

private:
    // What the account report window's menus run.
    TOperationsOpeners Openers();

    TPageContext& Ctx;
    TActions FActions;
};
