/*
 * Sets up what the widget tests share: one application object for the process, a folder for
 * pictures, and a model filled with groups. The groups go into the model's own data, while traders
 * made later are held by the fixture and linked to a group by ID.
 */
#include "Combos_fixture.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

void EnsureApplication() {
    if (!QApplication::instance()) {
        // QApplication keeps references to the argument count and array, so these are static and
        // outlive the call.
        static int Argc = 1;
        static char Name[] = "test_combos";
        static char* Argv[] = {Name, nullptr};
        new QApplication(Argc, Argv);
    }
}

void SavePng(QWidget* Widget, const QString& Name) {
    const QString Folder = TestPaths::Artifacts() + QStringLiteral("/combos");
    QDir().mkpath(Folder);
    Widget->grab().save(Folder + QLatin1Char('/') + Name + QStringLiteral(".png"));
}

TComboModel::TComboModel() {
    AddGroup(gDemoUSD, QStringLiteral("DemoUSD"), true, QStringLiteral("USD"), false);
    AddGroup(gLiveUSD, QStringLiteral("LiveUSD"), false, QStringLiteral("USD"), false);
    AddGroup(gLiveUSDMoney, QStringLiteral("LiveUSDMoney"), false, QStringLiteral("USD"), true);
    AddGroup(gLiveEUR, QStringLiteral("LiveEUR"), false, QStringLiteral("EUR"), false);
    AddGroup(gDemoUsdLower, QStringLiteral("DemoUsd2"), true, QStringLiteral("usd"), false);
}

Structure::TGroup* TComboModel::AddGroup(int ID, const QString& Name, bool IsDemo, const QString& Currency,
                                         bool IsMoney) {
    auto* G = new Structure::TGroup(ID);
    G->Name = Name;
    G->GroupIsDemo = IsDemo;
    G->DepositCurrency = Currency;
    G->TradingInMoney = IsMoney;
    return Data.Groups()->Add(G);
}

Structure::TTrader* TComboModel::AddTrader(int ID, int GroupID) {
    Traders.push_back(std::make_unique<Structure::TTrader>(ID));
    Structure::TTrader* T = Traders.back().get();
    T->GroupID = GroupID;
    T->Group = Group(GroupID);
    return T;
}

void TComboModel::KeepOnlyGroup(int ID) {
    // Runs from the end, because deleting an item moves those behind it and a forward loop would
    // skip one.
    for (int I = Data.Groups()->Count() - 1; I >= 0; --I)
        if (Data.Groups()->At(I)->ID != ID)
            Data.Groups()->DeleteFromObjectList(I);
}
