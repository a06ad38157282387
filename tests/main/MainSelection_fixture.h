#pragma once

// The main window offscreen for the account grids' selection: a grid rebuilt from the window's
// records as they stand, waited for until the sort thread has written it.

#include "main/Main_fixture.h"

#include <QVector>

class TStringGrid;

class MainSelectionFixture : public MainWindowTest {
protected:
    // Queues the grid (again, should the sort thread drop a request) until a rebuild made after
    // this call shows Keys, in any order; false when it does not within 10 s.
    bool GridShows(TGridType GridType, TStringGrid* Grid, QVector<qint64> Keys);
};
