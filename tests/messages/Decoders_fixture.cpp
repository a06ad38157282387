/*
 * Builds the value lists of messages and turns the model into text, so that decoder tests can
 * compare whole states as strings. A test joins a header and records into one list, decodes it and
 * compares ModelPicture with the picture of a model that got other values or none. The lists carry
 * no field names: meaning rests on position alone, so a value added in the middle shifts those
 * behind it. Populate sets up the starting model, whose group 3 and symbol EURUSD the records
 * refer to.
 */
#include "messages/Decoders_fixture.h"

namespace DecoderRecordsFixture {

namespace {
// The 24 leading values (indices 0 to 23) shared by AccountRecord and ClientDataRecord. Both
// append to this list, so a change in its length moves their own fields too.
QVariantList Personal(int ID, const QString& Name) {
    return {ID,     Name,    "Petrovich", "Ivanov", "Country", "Region", "City", "12345",
            "Addr", "a@b.c", true,        45000.5,  "pw",      0,        100,    "Comment",
            50,     10,      100,         5,        "1.2.3.4", 1,        2,      false};
}
} // namespace

QVariantList AccountRecord(int ID, const QString& Name, int GroupID) {
    QVariantList V = Personal(ID, Name);
    V << 1000.0 << 100.0 << 50.0 << 10.0 << 5.0 << 20.0 << 0.0 << 0.0 << 0.0; // sums 24..32
    V << 45001.0 << true << 45002.0 << 1 << GroupID << 1;                     // 33..38
    return V;
}

QVariantList PageAccountRecord(int ID, const QString& Name, bool Online) {
    QVariantList V = AccountRecord(ID, Name, 3);
    V << "10.0.0." + QString::number(ID) << Online;
    return V;
}

QVariantList ClientDataRecord(int ID, const QString& Name) {
    QVariantList V = Personal(ID, Name);
    // The text marks index 28, a value the decoder does not read. A record cut to 28 values is
    // therefore still complete, which is why the bounds test sets Needed to 28 for message 19.
    V << 45003.0 << true << 1 << 2 << "unread";
    return V;
}

QVariantList OrdersRecord(int TraderID, int OrderID, int Kind, const QString& Symbol) {
    return {TraderID, OrderID, Kind, Symbol, 1.5, 1.1, 45000.0, 1.2, 1.0, "label", 150.0};
}

// As long as OrdersRecord, so a length check cannot tell them apart: the symbol is at index 2 here
// and at index 3 there, and the extra value at index 4 makes up for the absent account ID.
QVariantList OrderRecord(int OrderID, int Kind, const QString& Symbol) {
    return {OrderID, Kind, Symbol, 2.5, "unread", 1.3, 45000.0, 1.4, 1.2, "label", 250.0};
}

QVariantList PositionsHeader(int TraderID, int AutoPositionID) {
    return {TraderID, 1000.0, 100.0, 50.0, 10.0, 5.0, 20.0, "unread", AutoPositionID};
}

QVariantList PositionRecord(int ID, const QString& Symbol, double OpenPrice, int OrderID) {
    return {ID, Symbol, 1.0, OpenPrice, -0.5, 45000.0, 1.5, 1.0, 125.0, 105, 3.0, 100000, "lbl", 2, OrderID};
}

// Carries its account at index 1, while PositionRecord leaves it to the message header. Both have
// 15 values, but the shared fields from the symbol on sit one place later here.
QVariantList AllPositionsRecord(int ID, int TraderID, const QString& Symbol) {
    return {ID, TraderID, Symbol, 1.0, 1.25, -0.5, 45000.0, 1.5, 1.0, 125.0, 104, 3.0, 100000, "unread", 0};
}

QVariantList PageHeader(int Total, double Profit, double Volume, int Page) {
    return {Total, Profit, Volume, Page};
}

// Names its group by text at index 5 instead of by ID, so a test has to pass a name that Populate
// created, such as "Gold", to refer to an existing group.
QVariantList PagePositionRecord(int ID, int TraderID, const QString& GroupName, int Code) {
    return {ID,      TraderID, "Ann", "Lee", "Mary", GroupName, "EURUSD", 1.0,  1.25, -0.5,
            45000.0, 1.5,      1.0,   125.0, Code,   3.0,       2,        1000, 200};
}

QVariantList PageHedgeRecord(int ID, int TraderID, const QString& GroupName) {
    return {ID, TraderID, "Ann", "Lee", "Mary", GroupName, "EURUSD", 1.0, 1.25, 45000.0, 105, "9001", 70};
}

QVariantList ArchivedAccountRecord(int ID, const QString& GroupName) {
    return {ID, "Ann", "Mary", "Lee", "a@b.c", 45100.0, GroupName, "unread"};
}

QVariantList ArchivedGroupRecord(int ID, const QString& Name) {
    return {ID, Name, true, 45200.0, "USD", false};
}

QVariantList RestoredGroupRecord(int ID, const QString& Name) {
    return {ID,   Name, "Description", 45300.0, "USD", 1,    true,  10,
            1000, 100,  200,           300,     false, true, false, false};
}

} // namespace DecoderRecordsFixture

namespace {

// A missing symbol prints as "-", which avoids reading through a null pointer and keeps an
// unlinked order distinct from a linked one.
QString OrderPicture(const Structure::TSimpleOrder& O) {
    return QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8/%9")
        .arg(O.ID())
        .arg(O.Symbol ? O.Symbol->SymbolName() : QStringLiteral("-"))
        .arg(O.Volume)
        .arg(O.OpenPrice)
        .arg(O.TP)
        .arg(O.SL)
        .arg(int(O.PositionType))
        .arg(O.TrailingStop)
        .arg(O.LabelField);
}

// A null filter gives an empty text and null entries are skipped. The IDs keep the filter's order,
// so a mere reordering also changes the picture.
QString FilterPicture(const Structure::TFilter* F) {
    QStringList IDs;
    for (int I = 0; F && I < F->Count(); ++I) {
        if (const Structure::TTrader* T = F->GetTrader(I)) {
            IDs << QString::number(T->ID());
        }
    }
    return IDs.join(',');
}

QString TraderPicture(const Structure::TTrader& T) {
    QStringList Parts;
    // The three texts go into one arg call, which fills %2 to %4 in a single pass; a percent sign
    // inside a name is then not taken for a placeholder.
    Parts << QStringLiteral("account %1 %2 %3 %4 group %5 online %6 ip %7 sums %8/%9/%10")
                 .arg(T.ID())
                 .arg(T.Name, T.Surname, T.Email)
                 .arg(T.GroupID)
                 .arg(T.OnlineStatus())
                 .arg(T.IP)
                 .arg(T.CurrentSums.SumInput)
                 .arg(T.CurrentSums.SumOutput)
                 .arg(T.CurrentSums.SumHistory);
    T.Positions->ForEach([&](const Structure::TPosition* P) { Parts << "  position " + OrderPicture(*P); });
    T.PendingOrders->ForEach(
        [&](const Structure::TPendingOrder* O) { Parts << "  order " + OrderPicture(*O); });
    T.HedgePositions->ForEach(
        [&](const Structure::TCoveragePosition* P) { Parts << "  coverage " + OrderPicture(*P); });
    return Parts.join('\n');
}

} // namespace

// Equal pictures mean that nothing printed here differs; a field left out can change unnoticed, so
// a decoder that writes a new field needs it added here. Archived accounts show only their IDs and
// archived groups only their names.
QString ModelPicture(TRecordingMainForm& Main) {
    QStringList Lines;
    Structure::TMainFilter* Filter = Main.OwnData.MainFilter();
    for (int I = 0; I < Filter->Count(); ++I) {
        if (const Structure::TTrader* T = Filter->GetTrader(I)) {
            Lines << TraderPicture(*T);
        }
    }
    Lines << "online " + FilterPicture(Filter->OnlineClients());
    Lines << "trade " + FilterPicture(Filter->ClientTrade());
    Main.OwnData.Groups()->ForEach([&](const Structure::TGroup* G) {
        QStringList Clients;
        for (int ID : G->TraderIDDictionary.keys()) {
            Clients << QString::number(ID);
        }
        // Makes the line independent of the order in which the dictionary yields its keys. The
        // sort is by text, so 10 comes before 7, which does no harm as pictures are only compared
        // with each other.
        Clients.sort();
        Lines << QStringLiteral("group %1 %2 clients %3").arg(G->ID).arg(G->Name, Clients.join(','));
    });
    Lines << "archived " + FilterPicture(&Main.ArchivedTraders);
    Main.ArchivedGroups.ForEach([&](const Structure::TGroup* G) { Lines << "archived group " + G->Name; });
    for (const TPageItem& I : Main.PaginationPositions) {
        Lines << QStringLiteral("page %1 %2 %3").arg(I.TraderID).arg(I.ID).arg(int(I.Kind));
    }
    for (const TPageItem& I : Main.PaginationHedgePositions) {
        Lines << QStringLiteral("hedge page %1 %2").arg(I.TraderID).arg(I.ID);
    }
    QStringList IDs;
    for (int ID : Main.TradersIDs) {
        IDs << QString::number(ID);
    }
    Lines << "ids " + IDs.join(',') << "count " + QString::number(Main.OwnData.TradersCount);
    Lines << QStringLiteral("monitor %1 %2")
                 .arg(Main.OwnData.ServerMonitorInfo.OnlineClients)
                 .arg(Main.OwnData.ServerMonitorInfo.DatabasesState);
    return Lines.join('\n');
}

DecoderTest::DecoderTest() {
    Main.OwnData.MainFilter()->CreateFilters();
}

void DecoderTest::Populate() {
    auto* Symbol = new Structure::TSymbol;
    Symbol->SetSymbolName(QStringLiteral("EURUSD"));
    Main.OwnData.Symbols()->Add(Symbol);
    auto* Gold = new Structure::TGroup(3);
    Gold->Name = QStringLiteral("Gold");
    Main.OwnData.Groups()->Add(Gold);
    auto* Cash = new Structure::TGroup(4);
    Cash->Name = QStringLiteral("Cash");
    Cash->TradingInMoney = true;
    Main.OwnData.Groups()->Add(Cash);
    Structure::TTrader* T = Accounts().AddTrader(7);
    T->Name = QStringLiteral("Seven");
    // The membership is stored on both sides: pointer and ID in the account, account ID in the
    // group. The picture prints the ID from the account and the client list from the group, so a
    // decoder that updates just one side shows up.
    T->Group = Gold;
    T->GroupID = 3;
    Gold->AddClientInList(7);
    auto* P = new Structure::TPosition(70);
    P->Client = T;
    // Despite its name this call puts the position into the list. The IDs 70 and 700 match the
    // page entries that the bounds test sets up for account 7.
    T->Positions->IsPositionAdded(P);
    auto* O = new Structure::TPendingOrder(700);
    O->Client = T;
    T->EditPendingOrders().IsPendingOrderAdded(O);
}
