/*
 * Queues a grid and advances the test clock until a new rebuild is sorted and shows the expected
 * row keys.
 */
#include "main/MainSelection_fixture.h"
#include "main/parts/MainPaging.h"
#include "main/parts/MainRefresh.h"

#include "grids/SortThread.h"
#include "platform/grid/StringGrid.h"

#include <algorithm>

bool MainSelectionFixture::GridShows(TGridType GridType, TStringGrid* Grid, QVector<qint64> Keys) {
    std::sort(Keys.begin(), Keys.end());
    auto Shows = [&] {
        QVector<qint64> Shown = Grid->RowKeys();
        std::sort(Shown.begin(), Shown.end());
        return Shown == Keys;
    };
    // Rows that already match prove nothing, so the count must rise past this value first.
    const int Before = Main->Refresh->RebuildCounts.value(GridType);
    const bool Done = PumpUntil([&] {
        if (Main->Refresh->RebuildCounts.value(GridType) > Before &&
            Main->Paging->SortManager()->IsSortFinished() && Shows())
            return true;
        if (!Main->Refresh->QueuedGrids().contains(GridType))
            Main->Session().RefreshOrAddQueueGrid(GridType);
        // Steps past the 1001 ms kept between rebuilds; a shorter step could leave the grid
        // queued.
        Clock->Advance(1100);
        return false;
    });
    // A fill still on its way would change the rows.
    Pump(200);
    return Done && Shows();
}
