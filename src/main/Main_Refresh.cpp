// The window's part of the refresh engine (MainRefresh.h): what the dispatchers and the pages ask
// of the window about the queue, the grids in view and the quotes goes to the engine.

#include "main/Main.h"
#include "main/MainRefresh.h"

void TMainForm::RefreshOrAddQueueGrid(TGridType GridType) {
    Refresh->RefreshOrAddQueueGrid(GridType);
}

bool TMainForm::IsGridInView(TGridType GridType) const {
    return Refresh->IsGridInView(GridType);
}

void TMainForm::RefreshGrid(TGridType GridType) {
    Refresh->RefreshGrid(GridType);
}

void TMainForm::FillSummaryLinePositionsInfo(double TotalProfit, double TotalVolume) {
    Refresh->FillSummaryLinePositionsInfo(TotalProfit, TotalVolume);
}

void TMainForm::RefreshOnMessage(int Code) {
    Refresh->RefreshOnMessage(Code);
}

// Any thread.
std::shared_ptr<IRefreshOnQuoteThread> TMainForm::RefreshOnQuoteThread() {
    return Refresh->RefreshOnQuoteThread();
}
