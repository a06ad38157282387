/*
 * Gives grid columns their captions and coefficients by numeric id, and windows their captions by
 * class name. Captions are read through pointers to the shared caption variables, so a lookup
 * follows the language in force at that moment. Coefficients need preparation:
 * FillDefaultColumnCoefficients turns the constant tables into two shared lists of "id=value"
 * texts, ColumnCoefficientByID searches the grid's own block first and the defaults second, and
 * FreeColumnCoefficients drops both lists. Before the first fill and after a free, every
 * coefficient is 1.
 */
#include "ClientLayer/ColumnCaptions.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/LogUnit.h"

#include <QLocale>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

// Ties a column id to a caption variable. Several ids may share one variable, as 76 and 194 do, so
// a caption does not identify its column.
struct TColumnCaption {
    int ID;
    // The variable's address, not a copy of its text: a translation pass overwrites the variable,
    // and the next lookup shows the new text without any change to the table.
    const QString* Caption;
};

// Sorted by id; ids 22 and 75 have fixed texts, 289 (the trade grid's check boxes) none.
const TColumnCaption ColumnCaptions[] = {{1, &cWCTQuoteDesignation},
                                         {2, &cWCTQuoteName},
                                         {3, &cWCTQuoteDirection},
                                         {4, &cWCTQuoteBid},
                                         {5, &cWCTQuoteAsk},
                                         {6, &cWCTQuoteSpread},
                                         {7, &cWCTQuoteTime},
                                         {8, &cWCTQuoteSvopLong},
                                         {9, &cWCTQuoteSvopShort},
                                         {10, &cWCTQuoteCalculationType},
                                         {11, &cWCTQuoteDigits},
                                         {12, &cWCTQuoteGaplevel},
                                         {13, &cWCTQuoteStopLevel},
                                         {14, &cWCTOperationNumberOperation},
                                         {15, &cWCTOperationSymbol},
                                         {16, &cWCTOperationOperationType},
                                         {17, &cWCTOperationOpenDate},
                                         {18, &cWCTOperationOpenPrice},
                                         {19, &cWCTOperationCloseDate},
                                         {20, &cWCTOperationClosePrice},
                                         {21, &cWCTOperationCloseType},
                                         {24, &cWCTOperationMaxDeviation},
                                         {25, &cWCTClientsPositionsSymbol},
                                         {26, &cWCTClientsPositionsSummVolume},
                                         {27, &cWCTClientsPositionsBuyVolume},
                                         {28, &cWCTClientsPositionsSellVolume},
                                         {29, &cWCTTradePositionsFormAccountNumber},
                                         {30, &cWCTTradePositionsFormFinTool},
                                         {31, &cWCTTradePositionsFormOperationType},
                                         {32, &cWCTTradePositionsFormOpenPrice},
                                         {33, &cWCTTradePositionsFormVolume},
                                         {34, &cWCTTradePositionsFormCommission},
                                         {35, &cWCTTradePositionsFormSwap},
                                         {36, &cWCTTradePositionsFormCurrentPrice},
                                         {37, &cWCTTradePositionsFormProfitByPosition},
                                         {38, &cWCTTradePositionsFormMarginByPosition},
                                         {40, &cWCTTradePositionsFormResult},
                                         {41, &cWCTTradePositionsFormPositionNumber},
                                         {42, &cWCTAccountListFormCurrencyOfDeposit},
                                         {43, &cWCTAccountListFormFIO},
                                         {44, &cWCTAccountListFormAddress},
                                         {45, &cWCTAccountListFormIndex},
                                         {46, &cWCTAccountListFormEmail},
                                         {48, &cWCTAccountListFormCountry},
                                         {49, &cWCTAccountListFormRegion},
                                         {50, &cWCTAccountListFormCity},
                                         {51, &cWCTAccountListFormLeverage},
                                         {52, &cWCTAccountListFormAccountType},
                                         {53, &cWCTAccountListFormDelay},
                                         {54, &cWCTAccountListFormIPReg},
                                         {55, &cWCTAccountListFormCurrentIP},
                                         {56, &cWCTAccountListFormTradePermission},
                                         {57, &cWCTAccountListFormEquity},
                                         {58, &cWCTAccountListFormLevelOfMeans},
                                         {59, &cWCTAccountListFormFreeMeans},
                                         {62, &cWCTPendingOrdersFormOrderNumber},
                                         {63, &cWCTPendingOrderFormOrderType},
                                         {64, &cWCTPendingOrderFormOpenDate},
                                         {65, &cWCTPendingOrderFormPointsBeforeOpen},
                                         {66, &cWCTPendingOrderFormDeviation},
                                         {67, &cWCTOperationDepositMoney},
                                         {68, &cWCTOperationDepositComment},
                                         {69, &cWCTTradePositionsFormOpenDateStart},
                                         {70, &cWCTPendingOrderFormPointsBeforeOpenStart},
                                         {71, &cWCTTradePositionsFormTP},
                                         {72, &cWCTTradePositionsFormSL},
                                         {73, &cWCTTradePositionsFormChange},
                                         {74, &cWCTTradePositionsFormClose},
                                         {76, &cWCTQuoteStatus},
                                         {77, &cEDDate},
                                         {78, &cNCFDeposte},
                                         {79, &cWCTQuoteAccuracyPrice},
                                         {80, &cWCTQuoteBuy},
                                         {81, &cWCTQuoteSell},
                                         {82, &cLRFree},
                                         {83, &cMGroup},
                                         {84, &cCIFDateRegistration},
                                         {85, &cNTCInOut},
                                         {87, &cWCTDeals},
                                         {88, &cWCTOperationDepositInputMoney},
                                         {89, &cWCTOperationDepositOutputMoney},
                                         {90, &cWCTBonusCompletion},
                                         {91, &cWCTBonusSpend},
                                         {92, &cWCTStrategy},
                                         {97, &cWCTVolumeWithCondition},
                                         {98, &cRULcreateaccount},
                                         {99, &cRULeditaccount},
                                         {100, &cRULCoverage},
                                         {101, &cRULbase},
                                         {102, &cRULmail},
                                         {103, &cRULinoutmany},
                                         {104, &cLSDescription},
                                         {105, &cRULChangeOperation},
                                         {106, &cRULAdministration},
                                         {107, &cRULChangeSymbols},
                                         {108, &cMFTrade},
                                         {109, &cWCTCoverageName},
                                         {110, &cWCTCoverageStopLevel},
                                         {111, &cWCTCoverageAllowed},
                                         {112, &cHSTBuyPosition},
                                         {113, &cHSTSellPosition},
                                         {114, &cHSTNetPosition},
                                         {115, &cHSTProfitPosition},
                                         {116, &cNTCMarginLevel},
                                         {117, &cATParameter},
                                         {118, &cATValue},
                                         {119, &cATDelete},
                                         {120, &cATEdit},
                                         {121, &cDFGDataFeedName},
                                         {122, &cIAGFirstIP},
                                         {123, &cIAGLastIP},
                                         {124, &cIAGIPDiapasonName},
                                         {125, &cRULIPControl},
                                         {127, &cWCTQuoteSpreadBid},
                                         {128, &cWCTQuoteSpreadAsk},
                                         {129, &cMDBuy},
                                         {130, &cMDPrice},
                                         {131, &cMDSell},
                                         {132, &cJlFileName},
                                         {133, &cMFDownload},
                                         {134, &cWCTAccountListFormCurrencyOfDeposit},
                                         {136, &cGGGroups},
                                         {137, &cHGStartDate},
                                         {138, &cHGEndDate},
                                         {147, &cWCTAccountListClientCode},
                                         {148, &cQQGDayPercentage},
                                         {149, &cQQGLastPrice},
                                         {150, &cQQGMaxPrice},
                                         {151, &cQQGMinPrice},
                                         {152, &cQQGOpenPrice},
                                         {153, &cQQGSymbolCode},
                                         {154, &cQASSymbol},
                                         {158, &cQASType},
                                         {164, &cHSTPositionIDInMT},
                                         {165, &cWCTOperationDepositManagerName},
                                         {166, &cTOSymbolName},
                                         {167, &cOSGExpressPayoutPercentage},
                                         {168, &cOSGClassicPayoutPercentage},
                                         {169, &cOSGprice},
                                         {170, &cOSGProfitPercentage},
                                         {171, &cOSGExpiry},
                                         {172, &cOSGStopTime},
                                         {173, &cOPGNumber},
                                         {174, &cOPGName},
                                         {175, &cOPGType},
                                         {177, &cOPGSum},
                                         {178, &cOPGTradeTime},
                                         {179, &cOPGExpiryDate},
                                         {180, &cOPGExpiryRate},
                                         {181, &cOPGRemainedTime},
                                         {182, &cOPGPayout},
                                         {183, &cJRNLTime},
                                         {184, &cJRNLMessage},
                                         {185, &cWCTOptionDeals},
                                         {186, &cWCTPendingOrderExecutionPrice},
                                         {187, &cCSFPathToFileWithPositions},
                                         {188, &cWCTBalance},
                                         {189, &cNGAccountType},
                                         {190, &cGGLive},
                                         {191, &cGGDemo},
                                         {192, &cCSFCoefficient},
                                         {193, &cWCTTraderAuthorizationDate},
                                         {194, &cWCTQuoteStatus},
                                         {195, &cWCTTradePositionsAdditionalParameters},
                                         {196, &cOPSBottomBorder},
                                         {197, &cOPSPeriod},
                                         {198, &cOPSTopBorder},
                                         {199, &cCSFBorder},
                                         {200, &cIAGDiapason},
                                         {201, &cRDDealsCount},
                                         {202, &cRDWins},
                                         {203, &cRDLosses},
                                         {204, &cRDOptionPeriod},
                                         {205, &cRDTradersCount},
                                         {206, &cOSAccount},
                                         {207, &cOSGOptionType},
                                         {208, &cWCTBonus},
                                         {209, &cWCTBonusInOut},
                                         {210, &cWCTSpentBonus},
                                         {212, &cRULDeleteAccount},
                                         {213, &cRUChangeDepositOperation},
                                         {214, &cRUDeleteDepositOperation},
                                         {215, &cRULAddOperation},
                                         {216, &cRULDeleteOperation},
                                         {217, &cWCTPersonalEquity},
                                         {220, &cMVolumeOfTransactions},
                                         {221, &cOFExportToHtml},
                                         {223, &cWCTTraderLogoutDate},
                                         {224, &cSOTradeForbidden},
                                         {225, &cRULShowContacts},
                                         {227, &cMFPluginsOrder},
                                         {228, &cMFPluginName},
                                         {229, &cMFPluginVersion},
                                         {230, &cMFPluginCopyright},
                                         {231, &cMFPluginFile},
                                         {232, &cMFPluginStatus},
                                         {235, &cOFExportToHTMLXLSX},
                                         {245, &cIAGLastIP},
                                         {249, &cMGroup},
                                         {250, &cWCTOperationNumberOperation},
                                         {251, &cWCTAccountListFormFIO},
                                         {253, &cWCTAccountListFormEmail},
                                         {254, &cDateOfDeletion},
                                         {255, &cWCTAccountListFormCurrencyOfDeposit},
                                         {256, &cWCTBalance},
                                         {258, &cWCTQuotesFeed},
                                         {259, &cWCTSymbolList},
                                         {260, &cEFCodeError},
                                         {261, &cEFDescriptionError},
                                         {262, &cEFBotName},
                                         {263, &cEFRowError},
                                         {264, &cEFColumnError},
                                         {275, &cPGName},
                                         {276, &cPGServerAddress},
                                         {280, &cHOGPositionOpeningType},
                                         {281, &cCSFMarket},
                                         {284, &cSOSymbolGroup},
                                         {285, &cRULAddQuotes},
                                         {287, &cWCTSummMargin},
                                         {288, &cWCTAmount}};

// One coefficient and the columns that have it by default. FillDefaultColumnCoefficients expands
// it to one line per id, so {"0.5", {119, 120}} becomes a line for 119 and a line for 120.
struct TDefaultWeight {
    const char* Value; // written with the user's decimal separator
    // The ids lie in constant arrays that live as long as the table, so the lists can be walked at
    // any later time.
    std::initializer_list<int> IDs;
};

// Defaults for every grid, used where the grid's own block does not name the column. Each id
// belongs in one group only: the lookup stops at the first line with the id, so a second entry
// further down would have no effect. An id may be absent here, as 22 and 75 are.
const TDefaultWeight DefaultWeights[] = {
    {"0.5", {119, 120}},
    {"1", {3, 73, 74, 117, 124, 133, 196, 198}},
    {"2", {4,   5,   8,   9,   14,  24,  29,  42,  52,  62,  63,  66,  83,  122, 123, 127,
           128, 129, 130, 131, 137, 138, 193, 201, 204, 205, 206, 223, 225, 258, 284}},
    {"3", {6,   7,   10,  11,  12,  13,  15,  25,  27,  28,  33,  34,  35,  37,  38,  40,  51,  53,
           56,  67,  70,  71,  72,  76,  80,  81,  90,  91,  126, 143, 144, 145, 148, 149, 150, 151,
           152, 153, 158, 164, 177, 182, 194, 202, 203, 208, 209, 210, 220, 224, 287, 288}},
    {"4", {1,   18,  20,  26,  30,  31,  32,  36,  44,  45,  46,  48,  49,  50,  54,
           55,  65,  82,  85,  87,  88,  89,  92,  93,  94,  95,  96,  97,  102, 104,
           109, 110, 111, 112, 113, 114, 115, 116, 118, 146, 147, 186, 197, 207}},
    {"4.5", {16}},
    {"5", {41, 57, 58, 59, 60, 69, 77, 84, 280}},
    {"6", {17, 19, 61}},
    {"7", {43, 64, 132, 136}},
    {"8", {2}},
    {"9", {21}},
    {"13", {68}},
    {"18", {195}}};

// The coefficients of one grid that take precedence over the defaults, kept as one text that is
// cut into lines when the lists are filled.
struct TGridWeights {
    TGridType GridType;
    // The separator is a comma and one space, also where a literal continues on the next source
    // line. Without the space "14=4,25=4" would stay one line, and column 14 would get the value
    // "4,25=4", which is not a number.
    const char* Lines; // "id=value, id=value, ..."
};

// Blocks are found by grid name, so their order is free. Column 14, for example, has 4 in sTrade
// and 1 in sExecutedOrders against a default of 2. An entry equal to the default, such as 88=4 in
// sTrade, gives the same result as no entry. The ids 248, 289, 290 and 291 have a coefficient here
// but no caption in the table above. The values are whole numbers; they go into the list as they
// stand, without the change of decimal separator that the defaults get.
const TGridWeights GridWeights[] = {
    {sTrade, "289=1, 83=4, 14=4, 88=4, 89=4, 90=4, 209=4, 91=4, 210=4, 87=4, 37=4, 208=4, 82=4, 57=4, 217=4, "
             "116=4, 185=4, 188=4, 280=5"},
    {sRegistration, "290=1, 83=3, 14=3, 46=5, 44=8, 68=9, 84=4"},
    {sCoverage, "83=4, 14=4, 76=4, 53=4, 92=4, 93=4, 94=4, 88=4, 89=4, 37=4, 208=4, 57=4, 95=4, 96=4, 40=4, "
                "164=3, 177=3"},
    {sHistoryOperations, "14=3, 25=3, 16=4, 33=3, 287=3, 17=6, 19=6, 18=4, 20=4, 71=3, 72=3, 35=3, 37=3, "
                         "208=3, 188=3, 280=5, 21=9"},
    {sExecutedOrders, "14=1, 25=1, 16=2, 33=1, 287=3, 17=2, 32=1, 19=2, 186=2, 71=1, 72=1, 21=3"},
    {sDataFeeds, "118=5, 121=1, 104=4, 120=1, 119=1"},
    {sGroups, "22=1, 2=1, 104=3, 134=1, 189=1"},
    {sBrokers, "14=1, 2=2, 98=2, 212=2, 213=2, 214=2, 215=2, 216=2, 99=2, 100=2, 101=2, 103=2, 105=2, 285=2, "
               "106=2, 107=2, 125=2, 221=2, 108=2, 84=2, 235=2, 245=2"},
    {sSymbolGroups, "2=1, 284=4, 104=3"},
    {sHolidays, "2=3"},
    {sGeneralReport, "14=4, 25=4, 16=5, 33=5, 287=3, 17=7, 19=7, 18=4, 20=4, 71=4, 72=4, 35=3, 37=4, 208=4, "
                     "188=4, 280=5, 68=8"},
    {sQuotes, "25=3, 81=2, 80=2, 148=2, 149=2, 152=2, 151=2, 150=2, 153=2, 7=2, 38=2, 287=2, 6=2, 9=2, 8=2"},
    {sAccountDeposits, "14=1, 77=1, 67=1, 76=1, 68=2, 165=1"},
    {sOptionsSettings, "2=5, 166=3, 167=3, 168=3, 169=3, 170=4, 171=4, 172=3"},
    {sOptionPositions, "2=3, 166=3, 14=3, 16=3, 177=3, 18=3, 36=3, 17=5, 19=5, 181=3, 182=3, 37=3, 208=3"},
    {sJournal, "183=1, 184=7"},
    {sOptionDeals,
     "174=1, 166=1, 173=1, 175=1, 177=1, 18=1, 20=1, 17=2, 19=2, 182=1, 37=1, 208=1, 188=1, 68=2, 207=1"},
    {sAutoTradingData, "14=1, 187=3, 192=1"},
    {sOnline, "291=1, 193=2"},
    {sPluginsSettings, "227=1, 228=4, 229=4, 230=5, 231=4, 232=1"},
    {sRestoreAccounts, "248=1, 249=3, 250=3, 251=4, 253=5, 254=5, 255=2, 256=2"},
    {sBTTradesGrid, "14=4, 25=4, 16=4, 33=5, 17=7, 19=7, 18=4, 20=4, 71=4, 72=4, 35=3, 37=4, 188=4, 68=8"},
    {sPrototypeServers, "275=2, 276=2"}};

// Built by FillDefaultColumnCoefficients; absent until then.
std::optional<QStringList>& DefaultList() {
    // Made on the first call and shared by all callers through the reference. The optional tells a
    // list that was not filled from one that is filled but lacks an id; ColumnCoefficientByID
    // treats the two differently.
    static std::optional<QStringList> List;
    return List;
}

// The grid blocks one after another in a flat list: the grid's name, its "id=value" lines, then
// "End". Like DefaultList it has no value until the fill and after a free.
std::optional<QStringList>& OverrideList() {
    static std::optional<QStringList> List;
    return List;
}

// The report grids and the grids without user columns have no block of their own.
bool HasBlock(TGridType GridType) {
    // The listed types go straight to the defaults. A new grid type with an entry in GridWeights
    // must not be listed here, or its block would never be searched.
    switch (GridType) {
    case sReportGroup:
    case sReportAccount:
    case sReportTrade:
    case sSymbols:
    case sBrokerCurrentGroups:
    case sHedgeAssets:
    case sHedgeSymbols:
    case sMonitor:
    case sMainSettings:
    case sIPAccess:
    case sAdminSymbols:
    case sEmpty:
        return false;
    default:
        // Keeps out values below the first type or past sEmpty, for which no name should be looked
        // up. True does not promise a block: for a type without an entry in GridWeights the search
        // finds nothing and the defaults apply.
        return GridType >= 0 && GridType < sEmpty;
    }
}

// Writes a table value the way QLocale will read it back: "4.5" becomes "4,5" where the decimal
// separator is a comma, and "4" stays as it is.
QString DecimalText(const char* Value) {
    return QString::fromLatin1(Value).replace(u'.', QLocale().decimalPoint());
}

} // namespace

// Finds the caption by binary search and returns its current text. The result is empty for an id
// that has no entry, such as 23 or 289.
QString ColumnCaptionByID(int ColumnID) {
    // The two fixed texts are the same in every language, so they have no caption variable and are
    // answered ahead of the table.
    if (ColumnID == 22)
        return QStringLiteral("ID");
    if (ColumnID == 75)
        return QStringLiteral("Double");
    const auto* End = std::end(ColumnCaptions);
    // Needs the table in ascending order of id; an entry out of place could make its own or other
    // ids impossible to find.
    const auto* It = std::lower_bound(std::begin(ColumnCaptions), End, ColumnID,
                                      [](const TColumnCaption& C, int ID) { return C.ID < ID; });
    // lower_bound gives the first entry whose id is not smaller, which need not be the one asked
    // for: for 23 it stops at 24, and the comparison turns that into an empty text. For an id
    // above 288 it gives End, which must be tested before It is read.
    return It != End && It->ID == ColumnID ? *It->Caption : QString();
}

// Builds both lists from the constant tables and puts them in place of any earlier ones, so it may
// be called again. Fractions are written with the separator of the default locale at this moment,
// and ColumnCoefficientByID reads them with the default locale of its own moment. After a change
// of that locale the lists need a new fill, or 0.5 and 4.5 may no longer convert.
void FillDefaultColumnCoefficients() {
    QStringList Defaults;
    for (const TDefaultWeight& W : DefaultWeights)
        for (int ID : W.IDs)
            Defaults << QString::number(ID) + u'=' + DecimalText(W.Value);
    // The list is moved in only when it is complete. Assigning to the optional also marks it as
    // filled.
    DefaultList() = std::move(Defaults);

    QStringList Overrides;
    // Each grid becomes one block. For sJournal that is its name, "183=1", "184=7" and "End".
    for (const TGridWeights& G : GridWeights) {
        // The lookup asks GridTypeName for the same type, so the name written here and the name
        // searched for agree.
        Overrides << GridTypeName(G.GridType);
        // Splitting at the full ", " leaves no blank before an id. One would break the lookup,
        // which compares the id as exact text.
        for (const QString& Line : QString::fromLatin1(G.Lines).split(QStringLiteral(", ")))
            Overrides << Line;
        // Ends the search inside the block. Without it the lookup would run on into the next grids
        // and take their values for this one.
        Overrides << QStringLiteral("End");
    }
    OverrideList() = std::move(Overrides);
}

// Leaves both lists absent rather than empty. Later lookups then return 1 without logging
// anything, until the next fill.
void FreeColumnCoefficients() {
    DefaultList().reset();
    OverrideList().reset();
}

// Looks in the grid's own block, then in the defaults, and falls back to 1. Column 68, for
// example, gives 8 in sGeneralReport, which has its own entry, and 13 in sMonitor, which has no
// block. The lists are searched line by line on each call, and the value is converted from text
// each time.
double ColumnCoefficientByID(int ColumnID, TGridType GridType) {
    // The answer when neither list exists and when the text found is not a number.
    double Result = 1;
    // Ids are compared as whole texts up to the equals sign, so 1 does not match the line of 14.
    const QString ID = QString::number(ColumnID);
    // The default locale, the same kind that DecimalText used when it wrote the fractions.
    const QLocale Locale;
    bool Found = false;
    QString Text;
    // The test of the optional comes first because the list is dereferenced inside.
    if (OverrideList() && HasBlock(GridType)) {
        const QStringList& Lines = *OverrideList();
        const QString Block = GridTypeName(GridType);
        qsizetype I = 0;
        while (I < Lines.size() && Lines[I].compare(Block, Qt::CaseInsensitive) != 0)
            ++I;
        for (++I; I < Lines.size() && Lines[I] != QLatin1String("End"); ++I) {
            const qsizetype Eq = Lines[I].indexOf(u'=');
            // There is no break after a match, so if a block named an id twice, the later line
            // would count. The search of the defaults below does the opposite and keeps the first.
            if (Eq >= 0 && Lines[I].left(Eq) == ID) {
                Found = true;
                Text = Lines[I].mid(Eq + 1);
            }
        }
    }
    // Reached for grids without a block and for columns that the block does not name.
    if (!Found && DefaultList()) {
        // Set before the search, so it says that there is a list to answer from, not that the id
        // is in it. An id missing from the defaults leaves Text empty, fails the conversion below
        // and is logged; column 22 in any grid but sGroups takes this path.
        Found = true;
        for (const QString& Line : *DefaultList()) {
            const qsizetype Eq = Line.indexOf(u'=');
            if (Eq >= 0 && Line.left(Eq) == ID) {
                Text = Line.mid(Eq + 1);
                // The first line with the id decides.
                break;
            }
        }
    }
    // Only absent default lists lead here, before a fill or after a free. The caller gets 1 and no
    // message is written.
    if (!Found)
        return Result;
    bool Ok = false;
    // Ok is the only sign of failure, since a failed conversion returns 0, which would otherwise
    // pass for a coefficient.
    const double Value = Locale.toDouble(Text, &Ok);
    // A text that does not convert, the empty one included, is logged with the column id, and the
    // caller still gets a usable 1.
    if (!Ok) {
        LogMessage(QStringLiteral("Error while get koef for column: ") + ID, QStringLiteral("Error"), 1, -1);
        return Result;
    }
    return Value;
}

// Sets Caption to the current title for a known window class. For any other class Caption keeps
// what the caller put in, so the caller can pass its own default.
void WindowCaptionOfClass(const QString& ClassName, QString& Caption) {
    // Holds the addresses of the caption variables, so the text is read only when a class matches
    // and is in the language of the moment.
    const std::pair<const char*, const QString*> Windows[] = {{"TTradePositionsForm", &CWNPositions},
                                                              {"TQuotesForm", &CWNQuotes},
                                                              {"TOperationsForm", &CWNOperations},
                                                              {"TClientPositionsForm", &CWNClientPositions},
                                                              {"TAccountListForm", &CWNAccountList},
                                                              {"TPendingOrdersForm", &CWNPendingOrders},
                                                              {"TOperationdepositForm", &CWNOperationdeposit},
                                                              {"TGraphWindow", &CWNGraph}};
    for (const auto& [Name, Text] : Windows)
        if (ClassName == QLatin1String(Name)) {
            // The names are compared with case and in full. Each stands in the table once, so the
            // search can end at the first match.
            Caption = *Text;
            return;
        }
}
