// Started by LocaleFiles_test under a locale of the environment, as the console starts: the
// application object first, then the program entries' numeric-locale rule. It writes every file
// kind the console writes into OUT, and dumps what it reads from each input kind of DATA into OUT,
// in a form of its own that no locale changes (QString::number).
//
//   test_app_locale_files OUT DATA
//
// OUT/start.txt: the C library's numeric locale the application object took, the console's decimal
// separator, and the C library's numeric locale after the rule.

#include "LocaleFiles_fixture.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/TranslateLang.h"
#include "NetworkLayer/cipher/CipherClasses.h"
#include "admin/ArchiveFile.h"
#include "admin/SymbolListCsv.h"
#include "connections/Connections.h"
#include "connections/PasswordKey.h"
#include "connections/UserProfile.h"
#include "export/GridExport.h"
#include "export/HtmlReport.h"
#include "export/XlsxReport.h"
#include "model/Structure_Symbols.h"
#include "platform/NumericLocale.h"
#include "platform/grid/StringGrid.h"
#include "trading/copytrading/AutoTradingBindings.h"
#include "trading/copytrading/AutoTradingPositionsFile.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <clocale>
#include <cstdio>
#include <stdexcept>

using namespace SymbolListCsv;

namespace {

// Writes one set of files from values fixed in the code and dumps what the console's own readers
// make of another set, so that runs under different locales can be compared. The two folders here
// are shared by the helpers below and must be set from the arguments before any of them is called.
// Control goes from main through WriteFiles to ReadFiles; the readers take their input from Data,
// not from what was just written, so an error in a writer cannot cancel out one in a reader. A
// failure reported through Fail ends the run with status 1.
QString Out, Data;

// Throws, so callers need no return after it; main catches the exception, prints its text to
// stderr and returns 1.
void Fail(const QString& Why) {
    throw std::runtime_error(Why.toStdString());
}

// Hands on the raw bytes, without newline translation or decoding, so each parser does its own. A
// file that cannot be opened ends the run; an empty one gives an empty array.
QByteArray ReadData(const QString& Name) {
    QFile F(QDir(Data).filePath(Name));
    if (!F.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read ") + F.fileName());
    return F.readAll();
}

// Replaces a file of the same name. The text goes out as UTF-8 whatever the locale's encoding is,
// so dumps from different runs can be compared byte by byte.
void WriteOut(const QString& Name, const QString& Text) {
    QFile F(QDir(Out).filePath(Name));
    if (!F.open(QIODevice::WriteOnly) || F.write(Text.toUtf8()) < 0)
        Fail(QStringLiteral("cannot write ") + F.fileName());
}

// Seventeen significant digits are enough to tell any two doubles apart, so a reader that is off
// in the last bit shows in the dump: 0.1 + 0.2 gives 0.30000000000000004, not 0.3. QString::number
// uses a point in every locale.
QString Number(double Value) {
    return QString::number(Value, 'g', 17);
}

// The trade report as the grid shows it in the console's locale.
void BuildTradeGrid(TStringGrid& Grid) {
    const auto& Rows = TradeRows();
    Grid.SetAllColCount(6);
    // One row more than there are trades: row 0 holds the headings, so trade R stands in grid row
    // R + 1.
    Grid.SetRowCount(int(Rows.size()) + 1);
    // The six here, the column count above, the headings and the Cells array below belong
    // together; a new column must be added to all of them.
    for (int C = 0; C < 6; ++C) {
        Grid.SetCells(C, 0, QLatin1String(cTradeColumns[C]));
        Grid.SetColWidths(C, 90);
    }
    // A default-constructed QLocale is the application's default locale, which follows the
    // environment unless it was set otherwise. It is separate from the C library's numeric locale
    // that main deals with.
    const QLocale Locale;
    for (int R = 0; R < int(Rows.size()); ++R) {
        const TTradeRow& T = Rows[R];
        // The deal number is an identifier and takes no group separators: 1234567 stays as it is.
        // Time, volume, price and profit are formatted with Locale instead.
        const QString Cells[] = {QString::number(T.Deal),
                                 GridTime(T, Locale),
                                 QLatin1String(T.Symbol),
                                 GridNumber(T.Volume, 2, Locale),
                                 GridNumber(T.Price, T.PriceDigits, Locale),
                                 GridNumber(T.Profit, 2, Locale)};
        for (int C = 0; C < 6; ++C) {
            Grid.SetCells(C, R + 1, Cells[C]);
            if (C >= 3)
                Grid.SetAlignments(C, R + 1, Qt::AlignRight);
        }
    }
}

void WriteFiles() {
    TStringGrid Grid;
    BuildTradeGrid(Grid);
    // The workbook and the page are both made from this one table, which is taken from the grid's
    // localized cells and not from the trade rows.
    const TExportTable Table = TableFromGrid(Grid);
    QString Error;
    const TSheetTitle Title{QStringLiteral("Trade report"), QStringLiteral("Account: 7 - Demo. "),
                            QStringLiteral("Trade report for march 2025")};
    if (!SaveXlsxWorkbook(QDir(Out).filePath(QStringLiteral("trade report.xlsx")),
                          QStringLiteral("Trade report"), Table, Title, Error))
        Fail(Error);
    THtmlPage Page{QStringLiteral("Trade report"), QStringLiteral("Trade report"), QStringLiteral("7 - Demo"),
                   QStringLiteral("march 2025"), HtmlTableLines(Table)};
    QFile Html(QDir(Out).filePath(QStringLiteral("trade report.html")));
    if (!Html.open(QIODevice::WriteOnly) || Html.write(HtmlDocument(Page)) < 0)
        Fail(QStringLiteral("cannot write the page"));
    Html.close();

    // The symbol list: swaps, commissions and percentages that are no whole numbers.
    Structure::TSymbols Symbols;
    auto* S = Symbols.Add(new Structure::TSymbol);
    S->SetSymbolName(QStringLiteral("EURUSD"));
    S->QuotesFeed = QStringLiteral("Feed-A");
    S->QuoteSymbolCurrency = QStringLiteral("USD");
    S->SwapLong = -0.88699;
    // In binary this sum is slightly more than 0.3, so the value carries a long tail of digits
    // into the export.
    S->SwapShort = 0.1 + 0.2;
    S->SetDigits(5);
    S->SetContractSize(100000);
    S->Percentage = 2.5;
    S->Commission = 146.758;
    const TSymbolCsvExport Csv =
        ExportSymbolListToCSV(QDir(Out).filePath(QStringLiteral("symbols.csv")), &Symbols, nullptr, false);
    if (!Csv.Ok)
        Fail(Csv.Error);

    // The options tree with every kind of value.
    TOptionsSection Tree;
    Tree.SetCaption(QStringLiteral("Settings"));
    // The three doubles cover a plain fraction, a negative one small enough for an exponent, and
    // one whose whole part does not fit in 32 bits. The text further down holds both decimal
    // separators and is a string, not a number.
    Tree.AddOption(QStringLiteral("Price"), 0.88699);
    Tree.AddOption(QStringLiteral("Small"), -1.5e-7);
    Tree.AddOption(QStringLiteral("Large"), 10123456789.99);
    Tree.AddOption(QStringLiteral("Count"), 42);
    Tree.AddOption(QStringLiteral("When"), QDateTime(QDate(2025, 3, 5), QTime(12, 34, 56)));
    Tree.AddOption(QStringLiteral("Text"), QStringLiteral("0,5 and 0.5"));
    Tree.SaveToFile(QDir(Out).filePath(QStringLiteral("settings.dat")));

    // The profile of a run that copies one account.
    TKelmRijndael Cypher;
    // ReadFiles prepares its cipher with the same call. The cipher is declared before Store, and
    // Store before State, because each is handed on by address and locals are destroyed in reverse
    // order.
    InitPasswordCipherKey(Cypher, nullptr);
    TConnections Store(&Cypher);
    TUserProfileState State;
    State.Connections = &Store;
    // A login: the profile then holds the common settings too.
    Store.CurrentConnectingSettings =
        Store.GetConnectingSettings(QStringLiteral("10.0.0.1:8901"), QStringLiteral("5"), false, QString());
    Store.AfterReceivingServerName(QStringLiteral("Main"));
    State.UseAutoTrading = true;
    State.AutoTradingAccounts = {{1001, QStringLiteral("/tmp/positions.txt"), 3}};
    TOptionsSection Profile;
    SaveProfile(Profile, QDir(Out).filePath(QStringLiteral("profile.ini")), State);

    AutoTrading::TAutotradingMTPositionsBindingArray Bindings;
    // This key is above 4294967295, so it would be cut short wherever an ID passed through 32
    // bits.
    Bindings.Set(5000000000LL, {QStringLiteral("EURUSD"), 250, QStringLiteral("Buy"), 17});
    Bindings.Set(7, {QStringLiteral("GBPUSD"), 1500, QStringLiteral("Sell"), 19});
    if (!AutoTrading::SaveBindingsFile(AutoTrading::BindingFilePath(Out, 1001), Bindings, Error))
        Fail(Error);
}

// Each block reads one kind of file and writes one dump. What a parser or loader reports, refusals
// included, goes into the dump as a result and does not end the run; only an input that ReadData
// cannot open, or a dump that cannot be written, does that.
void ReadFiles() {
    {
        AutoTrading::TLineContext Context;
        Context.AccountID = 1001;
        Context.Step = ps0_01;
        Context.Symbols = {QStringLiteral("EURUSD"), QStringLiteral("GBPUSD")};
        const auto R = AutoTrading::ParsePositionsFile(ReadData(QStringLiteral("positions.txt")), Context);
        QString Dump = QStringLiteral("whole %1 %2\n").arg(R.Whole).arg(R.Error);
        // The two texts are filled in by a single arg call, so a percent sign in the symbol is not
        // taken for a place marker; the numbers then fill the remaining places in order.
        for (const auto& P : R.Positions)
            Dump += QStringLiteral("%1 %2 %3 %4 %5\n")
                        .arg(P.Symbol, P.OperationType)
                        .arg(P.VolumeUnits)
                        .arg(P.Count)
                        .arg(P.PositionID);
        WriteOut(QStringLiteral("read-positions.txt"), Dump);
    }
    {
        ArchiveFile::TFileRequest Request;
        Request.Symbol = QStringLiteral("EURUSD");
        Request.Minutes = 60;
        Request.Digits = 5;
        Request.RangeStart = 0;
        Request.RangeEnd = DateTimeUnit::ToDateTime(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
        const auto R = ArchiveFile::ReadArchiveText(
            ArchiveFile::DecodeText(ReadData(QStringLiteral("EURUSD60.csv"))), Request);
        QString Dump = QStringLiteral("outcome %1 lines %2\n").arg(int(R.Outcome)).arg(R.BarLines);
        // Only the time is a number here. The prices and the volume are dumped as the texts the
        // reader kept, so a changed separator would show.
        for (const auto& B : R.Bars)
            Dump += QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                        .arg(Number(B.DateTime), B.Open, B.High, B.Low, B.Close, B.Volume);
        WriteOut(QStringLiteral("read-quotes.txt"), Dump);
    }
    {
        TSymbolCsvFile File;
        QString Error;
        QString Dump;
        // After a refusal the reason comes first, and the loop still dumps whatever lines File
        // holds.
        if (!ParseSymbolCsvText(ReadData(QStringLiteral("symbols.csv")), File, Error))
            Dump = QStringLiteral("refused: ") + Error + u'\n';
        for (const TSymbolCsvLine& Line : File.Lines) {
            const QStringList Row = ParseSymbolCsvRow(File, Line, nullptr);
            Dump += Row.join(u'|') + u'\n';
            // Each line of the file gives two lines in the dump: its row joined with bars, then
            // these four columns as numbers. "no number" keeps a field that could not be converted
            // apart from a real zero.
            for (const TSymbolCsvColumn Column : {sccSwapLong, sccSwapShort, sccPercentage, sccCommission}) {
                double Value = 0;
                Dump += CsvToDouble(File.Field(Line, Column), Value) ? Number(Value)
                                                                     : QStringLiteral("no number");
                Dump += u' ';
            }
            Dump += u'\n';
        }
        WriteOut(QStringLiteral("read-symbols.txt"), Dump);
    }
    {
        TOptionsSection Tree;
        const bool Read = Tree.LoadFromFile(QDir(Data).filePath(QStringLiteral("settings.dat")));
        QString Dump = QStringLiteral("read %1 %2\n").arg(Read).arg(Tree.LastLoadError());
        // Children that are not options, such as nested sections, are passed over. The type name
        // is dumped with the value, so a number that came back as text shows as QString.
        for (int I = 0; I < Tree.ChildCount(); ++I)
            if (const auto* O = dynamic_cast<const TOption*>(Tree.Child(I))) {
                const QVariant& V = O->Value();
                Dump += O->Caption() + u' ' + QString::fromLatin1(V.typeName()) + u' ';
                Dump += V.metaType().id() == QMetaType::Double ? Number(V.toDouble()) : V.toString();
                Dump += u'\n';
            }
        WriteOut(QStringLiteral("read-settings.txt"), Dump);
    }
    {
        TKelmRijndael Cypher;
        InitPasswordCipherKey(Cypher, nullptr);
        TConnections Store(&Cypher);
        TUserProfileState State;
        State.Connections = &Store;
        TOptionsSection Profile;
        const bool Read = LoadProfile(Profile, QDir(Data).filePath(QStringLiteral("profile.ini")), State);
        QString Dump = QStringLiteral("read %1 copying %2\n").arg(Read).arg(State.UseAutoTrading);
        for (const auto& A : State.AutoTradingAccounts)
            Dump +=
                QStringLiteral("account %1 %2 x%3\n").arg(A.AccountID).arg(A.PathToFile).arg(A.Coefficient);
        // The pointer may be null after loading; the dump then ends with the accounts.
        if (State.CommonSettings)
            for (int I = 0; I < State.CommonSettings->ChildCount(); ++I)
                if (const auto* O = dynamic_cast<const TOption*>(State.CommonSettings->Child(I)))
                    Dump += O->Caption() + QStringLiteral(" = ") + O->Value().toString() + u'\n';
        WriteOut(QStringLiteral("read-profile.txt"), Dump);
    }
    {
        AutoTrading::TAutotradingMTPositionsBindingArray Bindings;
        QStringList Refused;
        QString Error;
        const bool Read =
            AutoTrading::LoadBindingsFile(AutoTrading::BindingFilePath(Data, 1001), Bindings, Refused, Error);
        // The error and the refused lines are filled in together, so a percent sign in the error
        // cannot take the place meant for the list.
        QString Dump = QStringLiteral("read %1 %2 refused %3\n").arg(Read).arg(Error, Refused.join(u';'));
        for (const auto& [ID, P] : Bindings.Items())
            Dump += QStringLiteral("%1 %2 %3 %4 %5\n")
                        .arg(ID)
                        .arg(P.Symbol)
                        .arg(P.VolumeUnits)
                        .arg(P.OperationType)
                        .arg(P.PositionID);
        WriteOut(QStringLiteral("read-bindings.txt"), Dump);
    }
    {
        // The folder has to be set before the language is loaded, and the three captions are read
        // only after that, since they are globals.
        SetProgramFolder(QDir(Data).filePath(QStringLiteral("program")));
        LoadLanguage(QStringLiteral("de"));
        WriteOut(QStringLiteral("read-language.txt"), cMFSave + u'\n' + cMFReport + u'\n' + cMFTrade + u'\n');
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    // Copied into a byte array at once, because the C library may overwrite the returned string at
    // the next setlocale call. It must be taken after the application object is made, which on
    // Unix adopts the environment's locale, and before the rule is applied.
    const QByteArray Started = std::setlocale(LC_NUMERIC, nullptr);
    KeepCNumericLocale();
    // QApplication has already removed the options it handles itself, such as -platform, from argc
    // and argv, so only the program's own arguments are counted.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT DATA\n", argv[0]);
        return 2;
    }
    Out = QString::fromLocal8Bit(argv[1]);
    Data = QString::fromLocal8Bit(argv[2]);
    try {
        // Written first, so the locale of the run is on record even when a later step fails.
        WriteOut(QStringLiteral("start.txt"),
                 QString::fromLatin1(Started) + u'\n' + QLocale().decimalPoint() + u'\n' +
                     QString::fromLatin1(std::setlocale(LC_NUMERIC, nullptr)) + u'\n');
        WriteFiles();
        ReadFiles();
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
        return 1;
    }
    return 0;
}
