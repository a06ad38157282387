#pragma once

// A small model for the combo, period and menu tests: five groups (demo and live, lots and money,
// two currencies, IDs out of order) and a few accounts; and the PNGs of the widget tests.

#include "model/Structure.h"

#include <QString>

#include <memory>
#include <vector>

class QWidget;

void EnsureApplication();
// A first member or base that makes sure the application exists before any widget member.
struct TApplicationFirst {
    TApplicationFirst() { EnsureApplication(); }
};
// Writes the widget's picture to the artifacts folder as combos/<Name>.png.
void SavePng(QWidget* Widget, const QString& Name);

// Group IDs of the model, added in this order (so list order is not ID order).
enum : int { gDemoUSD = 7, gLiveUSD = 2, gLiveUSDMoney = 5, gLiveEUR = 3, gDemoUsdLower = 9 };

class TComboModel {
public:
    TComboModel();
    Structure::TGroup* AddGroup(int ID, const QString& Name, bool IsDemo, const QString& Currency,
                                bool IsMoney);
    // An account of that group (none for an ID no group has); owned by the model.
    Structure::TTrader* AddTrader(int ID, int GroupID);
    Structure::TGroup* Group(int ID) const { return Data.Groups()->GetByID(ID); }
    // Leaves only the group with that ID.
    void KeepOnlyGroup(int ID);

    Structure::TData Data;
    std::vector<std::unique_ptr<Structure::TTrader>> Traders;
};
