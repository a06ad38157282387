#pragma once

// Shared set-up of the grid tests: the application object, column heads by id and the PNGs.

#include "ClientLayer/ui/GridServices.h"
#include "platform/grid/StringGrid.h"

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

void EnsureApplication();
// Writes the widget's picture to the artifacts folder as <Name>.png.
void SavePng(QWidget* Widget, const QString& Name);

// A tiny column catalogue: captions and weights by id, installed for the test's life.
class TGridTest : public ::testing::Test {
protected:
    // Before any member grid of a derived fixture is built.
    TGridTest() { EnsureApplication(); }
    void SetUp() override;
    void TearDown() override;
    // Header row of columns (caption, id), each header cell holding its id.
    static void SetHead(TStringGrid& Grid, const std::vector<std::pair<QString, int>>& Columns);

    std::map<int, QString> Captions;
    std::map<int, int> Weights;
};
