#pragma once

// The main window's actions of an account's history: the account report window (AClientOperation),
// the closed-trade editor for a new trade (ANewOperation) and for the report's chosen trade
// (ModifyOperationAct, and the trade report's AReportModifyOperation), the deletion of that trade
// (DeleteOperationAct) and its recovery to a position (ARecoverToPosition, TradeActions.cpp).

class TMainForm;

// Connects the actions to their handlers; after the actions and the reports page exist.
void CreateOperationActions(TMainForm& MF);
