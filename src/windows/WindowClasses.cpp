/*
 * Gives the program's dialogs a shared life cycle and keeps their layouts in an options tree.
 * Construction finishes late: the first polish, or an earlier load, runs AfterConstruction once,
 * which adds a frame, applies an outstanding lock and then loads the class template. Saving writes
 * caption, size, position and a section per named grid; loading applies them, and a faulty window
 * value raises ELoadingSettings while a faulty grid section affects that grid alone. The main
 * window must be registered before a window finishes construction, or lock and template are passed
 * over.
 */
#include "windows/WindowClasses.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ColumnCaptions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/ui/GridServices.h"
#include "platform/grid/StringGrid.h"
#include "platform/widgets/WindowPlacement.h"
#include "windows/WindowFrame.h"

#include <QEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QShowEvent>

#include <memory>

namespace {

// Not owned. It is null until SetMainWindow runs, so the code here tests it before use.
IMainWindow* GMainWindow = nullptr;
TWindowCaptionByClass GCaptionLookup = WindowCaptionByClass;

// The text is the key stored in profiles; changing it would hide the templates saved under it.
const QString cWindowsTamplates = QStringLiteral("WindowsTamplates");
const QString cUserProfile = QStringLiteral("UserProfile");

// The value of a required option; a missing one makes the whole load fail.
QVariant Need(const TOptionsSection& Section, const QString& Caption) {
    const TOption* Option = Section.FindOption(Caption);
    if (!Option)
        throw ELoadingSettings();
    return Option->Value();
}

const TOptionsSection& NeedSection(const TOptionsSection& Section, const QString& Caption) {
    const TOptionsSection* Found = Section.FindOptionsSection(Caption);
    if (!Found)
        throw ELoadingSettings();
    return *Found;
}

int NeedInt(const TOptionsSection& Section, const QString& Caption) {
    bool Ok = false;
    // Text that is not a whole number counts as missing: "12" gives 12, "12px" throws.
    const int Value = Need(Section, Caption).toInt(&Ok);
    if (!Ok)
        throw ELoadingSettings();
    return Value;
}

struct TStyleFlag {
    const char* Caption;
    void (QFont::*Set)(bool);
    bool (QFont::*Get)() const;
};
// SaveGrid and LoadGrid both walk this table, so one new row covers saving and loading a style.
const TStyleFlag StyleFlags[] = {
    {"fsBold", &QFont::setBold, &QFont::bold},
    {"fsItalic", &QFont::setItalic, &QFont::italic},
    {"fsUnderline", &QFont::setUnderline, &QFont::underline},
    {"fsStrikeOut", &QFont::setStrikeOut, &QFont::strikeOut},
};

// A colour as the profile keeps it: $00BBGGRR.
int ToTColor(const QColor& Color) {
    // Alpha is dropped. Red 0x8E, green 0x99 and blue 0xA6 give 0x00A6998E.
    return Color.red() | (Color.green() << 8) | (Color.blue() << 16);
}

// The grids of a window in component order (creation order, depth first).
QList<TStringGrid*> GridsOf(QWidget* Window) {
    return Window->findChildren<TStringGrid*>();
}

} // namespace

IMainWindow* MainWindow() {
    return GMainWindow;
}

void SetMainWindow(IMainWindow* Value) {
    GMainWindow = Value;
}

bool IsMainWindow(const QObject* Owner) {
    return Owner && GMainWindow && GMainWindow->MainWindowWidget() == Owner;
}

void SetWindowCaptionByClass(TWindowCaptionByClass Lookup) {
    // Calling an empty std::function throws, so the table takes its place and SaveSettings can
    // call the lookup unchecked.
    GCaptionLookup = Lookup ? std::move(Lookup) : TWindowCaptionByClass(WindowCaptionByClass);
}

ELoadingSettings::ELoadingSettings() : EWindowClassesError(cWCTErrorOnLoadingSettings) {}

TOrderParameters TOrderParameters::Init(Structure::TSymbol* ASymbol, int ATraderID, int AOrderIndex) {
    TOrderParameters Result;
    Result.Symbol = ASymbol;
    Result.TraderID = ATraderID;
    Result.OrderIndex = AOrderIndex;
    Result.OrderType = 100;
    Result.MarketDepthPrice = 0;
    return Result;
}

// --- TSimpleWindow ---

namespace {
const char* const cGoingProperty = "kelmWindowGoing";
}

TSimpleWindow::TSimpleWindow(QWidget* AOwner, bool) : QDialog(AOwner) {
    FWriteWindowState = true;
    FLastWindowState = (windowState() & Qt::WindowMaximized) ? wsMaximized : wsNormal;
}

TSimpleWindow::~TSimpleWindow() {
    // Runs after the derived destructors and before QDialog's, so code reached from the latter can
    // still read the mark through IsGoing.
    setProperty(cGoingProperty, true);
}

bool TSimpleWindow::IsGoing(const QObject* Window) {
    return Window && Window->property(cGoingProperty).toBool();
}

QString TSimpleWindow::ClassName() const {
    // metaObject() is virtual: inside a constructor it names the class under construction, so the
    // window class is right only after the last constructor has ended.
    return QString::fromLatin1(metaObject()->className());
}

void TSimpleWindow::EnsureConstructed() {
    if (FConstructed)
        return;
    // Set before the call, because AfterConstruction can reach LoadSettings, which calls this
    // method again; that inner call must return at once.
    FConstructed = true;
    AfterConstruction();
}

void TSimpleWindow::InstallFrame() {
    if (!isWindow() || !(windowFlags() & Qt::FramelessWindowHint))
        return;
    QWidget* Strip = FCaptionStrip;
    // The names are tried in order and the first match wins. With no match Strip stays null and
    // the frame builds its own.
    if (!Strip)
        for (const char* Name : {"CaptionPnl", "FormCaptionPnl", "HeaderPnl", "HeaderPanel"})
            if ((Strip = findChild<QWidget*>(QLatin1String(Name), Qt::FindDirectChildrenOnly)))
                break;
    TWindowFrame::Install(this, Strip);
}

void TSimpleWindow::AfterConstruction() {
    InstallFrame();
    // A window opened while a request of its class is outstanding starts locked.
    try {
        if (IMainWindow* Main = MainWindow(); Main && Main->LockedWindows().IsLocked(ClassName()))
            LockForm();
    } catch (...) {
    }
}

bool TSimpleWindow::event(QEvent* Event) {
    // Polish comes before the first show, so the frame and the template's size are in place when
    // showEvent positions the window.
    if (Event->type() == QEvent::Polish)
        EnsureConstructed();
    return QDialog::event(Event);
}

void TSimpleWindow::showEvent(QShowEvent* Event) {
    // Placed once its size is final: every time the program shows it, not when the window manager
    // gives it back from the task bar.
    if (!Event->spontaneous() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        PlaceWindow(this);
    QDialog::showEvent(Event);
}

void TSimpleWindow::TrackWindowState() {
    // With the flag off, state changes and resizes leave the recorded state alone.
    if (!FWriteWindowState)
        return;
    // Restored and minimized count as normal: the state to come back to.
    FLastWindowState = (windowState() & Qt::WindowMaximized) ? wsMaximized : wsNormal;
}

void TSimpleWindow::changeEvent(QEvent* Event) {
    if (Event->type() == QEvent::WindowStateChange)
        TrackWindowState();
    QDialog::changeEvent(Event);
}

void TSimpleWindow::resizeEvent(QResizeEvent* Event) {
    TrackWindowState();
    QDialog::resizeEvent(Event);
}

// --- TSettingsDependingWindow ---

TSettingsDependingWindow::TSettingsDependingWindow(QWidget* AOwner, bool AutoTab)
    : TSimpleWindow(AOwner, AutoTab) {
    FId = -1;
}

void TSettingsDependingWindow::AfterConstruction() {
    // The base step goes first because a frame with its own strip makes the window taller. The
    // stored height already includes that strip, so loading earlier would end one strip too tall.
    TSimpleWindow::AfterConstruction();
    QWidget* Owner = parentWidget();
    try {
        IMainWindow* Main = MainWindow();
        TOptionsSection* Profile = Main && IsMainWindow(Owner) ? Main->ProFile() : nullptr;
        if (Profile) {
            // The template is shared by the whole class, so the window's own title is put back
            // after the load.
            const QString Caption = windowTitle();
            if (TOptionsSection* Templates = Profile->FindOptionsSection(cWindowsTamplates)) {
                if (TOptionsSection* Layout = Templates->FindOptionsSection(ClassName())) {
                    LoadSettings(Layout);
                    setWindowTitle(Caption);
                    FUserCaption.clear();
                }
            }
        }
    } catch (...) {
    }
    // Placed when shown (see showEvent), which also replaces a position loaded from the template.
}

void TSettingsDependingWindow::SetUserCaption(const QString& Value) {
    FUserCaption = Value;
    setWindowTitle(Value);
}

void TSettingsDependingWindow::SaveSettings(TOptionsSection* OptionSection) {
    std::unique_ptr<TOptionsSection> Detached;
    // Without a section the values go into a temporary one, destroyed on return; the caption
    // clean-up below still acts on the window.
    if (!OptionSection) {
        Detached = std::make_unique<TOptionsSection>();
        OptionSection = Detached.get();
    }
    try {
        QString DefaultCaption;
        GCaptionLookup(ClassName(), DefaultCaption);
        // "Caption [suffix]" counts as the default caption when the part before " [" is it.
        const int Bracket = FUserCaption.indexOf(QLatin1Char('['));
        // In "Orders [EURUSD]" the bracket is at 7, so left(6) gives "Orders". If that is the
        // default, the caption is stored empty, which makes LoadSettings leave the title alone.
        // The max matters for a bracket at 0, since left(-1) returns the whole string.
        const QString Plain = Bracket >= 0 ? FUserCaption.left(std::max(0, Bracket - 1)) : FUserCaption;
        if (Plain == DefaultCaption)
            FUserCaption.clear();

        TOptionsSection& S = *OptionSection;
        S.AddOption(QStringLiteral("UserCaption"), FUserCaption);
        S.AddOption(QStringLiteral("ID"), FId);
        // For a maximized window these are the maximized measurements; LoadSettings skips size and
        // position in that state.
        S.AddOption(QStringLiteral("Width"), width());
        S.AddOption(QStringLiteral("Height"), height());
        S.AddOption(QStringLiteral("LastWindowState"), QVariant::fromValue<quint8>(FLastWindowState));
        S.AddOption(QStringLiteral("Top"), y());
        S.AddOption(QStringLiteral("Left"), x());
        for (TStringGrid* Grid : GridsOf(this))
            if (!Grid->objectName().isEmpty())
                SaveGrid(S, *Grid);
    } catch (...) {
    }
}

void TSettingsDependingWindow::SaveGrid(TOptionsSection& Section, TStringGrid& Grid) {
    TOptionsSection* G = Section.AddOptionsSection(Grid.objectName());
    G->AddOption(QStringLiteral("BackGroundColor"), ToTColor(Grid.palette().color(QPalette::Base)));
    TOptionsSection* Font = G->AddOptionsSection(QStringLiteral("Font"));
    const QFont F = Grid.font();
    Font->AddOption(QStringLiteral("Name"), F.family());
    // A font sized in pixels reports -1 here, and LoadGrid then keeps the grid's own size.
    Font->AddOption(QStringLiteral("Size"), F.pointSize());
    Font->AddOption(QStringLiteral("Color"), ToTColor(Grid.palette().color(QPalette::Text)));
    // Only styles that are on are written; LoadGrid checks that the option exists, not its value.
    for (const TStyleFlag& Flag : StyleFlags)
        if ((F.*Flag.Get)())
            Font->AddOption(QString::fromLatin1(Flag.Caption), QVariant::fromValue<quint8>(1));
    TOptionsSection* Cols = G->AddOptionsSection(QStringLiteral("Cols"));
    // D is the display position and RealColIndex gives the index that holds the column's id.
    // Columns whose id is no number, 0 or -1 are left out.
    for (int D = 0; D < Grid.ColCount(); ++D) {
        bool Ok = false;
        const int ID = Grid.Objects(Grid.RealColIndex(D), 0).toInt(&Ok);
        if (!Ok || ID == 0 || ID == -1)
            continue;
        // Id 7 in a grid named "Orders" gives "Orders_7", from which LoadGrid reads the id back.
        TOptionsSection* Col =
            Cols->AddOptionsSection(Grid.objectName() + QLatin1Char('_') + QString::number(ID));
        Col->AddOption(QStringLiteral("Width"), Grid.ColWidths(D));
    }
}

void TSettingsDependingWindow::LoadSettings(TOptionsSection* OptionSection) {
    if (!OptionSection)
        return;
    // Runs the creation steps first, so the class template lies under this layout instead of
    // replacing it later.
    EnsureConstructed();
    try {
        const TOptionsSection& S = *OptionSection;
        const QString Caption = Need(S, QStringLiteral("UserCaption")).toString();
        if (!Caption.isEmpty())
            SetUserCaption(Caption);
        const int State = NeedInt(S, QStringLiteral("LastWindowState"));
        // The state is only recorded; nothing here maximizes the window. A stored wsMinimized
        // becomes wsNormal and gets its geometry.
        FLastWindowState = State == wsMaximized ? wsMaximized : wsNormal;
        if (FLastWindowState != wsMaximized) {
            // Size is applied before the position is read, so a missing "Left" throws with the new
            // size already in effect.
            const int W = NeedInt(S, QStringLiteral("Width"));
            const int H = NeedInt(S, QStringLiteral("Height"));
            resize(W, H);
            const int L = NeedInt(S, QStringLiteral("Left"));
            move(L, y());
            const int T = NeedInt(S, QStringLiteral("Top"));
            move(x(), T);
        }
        for (TStringGrid* Grid : GridsOf(this)) {
            const TOptionsSection* G =
                Grid->objectName().isEmpty() ? nullptr : S.FindOptionsSection(Grid->objectName());
            if (!G)
                continue;
            try {
                LoadGrid(*G, *Grid);
            } catch (...) {
                // This grid stays as far as it got; the others still load.
            }
        }
    } catch (...) {
        throw ELoadingSettings();
    }
}

void TSettingsDependingWindow::LoadGrid(const TOptionsSection& Section, TStringGrid& Grid) {
    const TOptionsSection& FontSection = NeedSection(Section, QStringLiteral("Font"));
    // The font and palette are changed as copies, so a fault in the font section leaves the grid
    // untouched.
    QFont F = Grid.font();
    F.setFamily(Need(FontSection, QStringLiteral("Name")).toString());
    const int Size = NeedInt(FontSection, QStringLiteral("Size"));
    if (Size > 0)
        F.setPointSize(Size);
    QPalette P = Grid.palette();
    P.setColor(QPalette::Text, ColorFromTColor(quint32(NeedInt(FontSection, QStringLiteral("Color")))));
    // Styles stored are added; styles the grid has already stay.
    for (const TStyleFlag& Flag : StyleFlags)
        if (FontSection.FindOption(QString::fromLatin1(Flag.Caption)))
            (F.*Flag.Set)(true);
    // The header font follows the grid font.
    Grid.setFont(F);
    Grid.setPalette(P);

    const TOptionsSection& Cols = NeedSection(Section, QStringLiteral("Cols"));
    // Collected first because the column count must be set before the columns are filled; plain
    // options among the children are skipped.
    std::vector<const TOptionsSection*> Columns;
    for (int I = 0; I < Cols.ChildCount(); ++I)
        if (Cols.Child(I)->IsSection())
            Columns.push_back(static_cast<const TOptionsSection*>(Cols.Child(I)));
    Grid.SetColCount(int(Columns.size()));
    for (int N = 0; N < int(Columns.size()); ++N) {
        const QString Name = Columns[std::size_t(N)]->Caption();
        const int Underscore = Name.indexOf(QLatin1Char('_'));
        bool Ok = false;
        // The text after the first underscore must be a whole number: "Orders_7" gives 7. Without
        // an underscore Ok stays false and the load of this grid ends.
        const int ID = Underscore >= 0 ? Name.mid(Underscore + 1).toInt(&Ok) : 0;
        if (!Ok)
            throw ELoadingSettings();
        // Caption and id go to the real index, the width to display position N, as in SaveGrid.
        const int Real = Grid.RealColIndex(N);
        Grid.SetCells(Real, 0, GetColumnCaption(ID));
        Grid.SetObjects(Real, 0, ID);
        Grid.SetColWidths(N, NeedInt(*Columns[std::size_t(N)], QStringLiteral("Width")));
    }
}

void TSettingsDependingWindow::SaveTamplate(TOptionsSection* Profile) {
    if (!Profile)
        return;
    TOptionsSection* Layout = nullptr;
    try {
        // Without a templates section, Profile must be the root captioned "UserProfile", where one
        // is made. For any other section Layout stays null and nothing is saved.
        if (TOptionsSection* Templates = Profile->FindOptionsSection(cWindowsTamplates))
            Layout = ReplaceSection(*Templates, ClassName());
        else if (Profile->Caption() == cUserProfile)
            Layout = ReplaceSection(*Profile, cWindowsTamplates)->AddOptionsSection(ClassName());
    } catch (...) {
        return;
    }
    if (Layout)
        SaveSettings(Layout);
}

void TSettingsDependingWindow::LoadTamplate(TOptionsSection* Profile) {
    IMainWindow* Main = MainWindow();
    // The main window's profile must be loaded even though the layout is read from Profile.
    if (!Main || !Main->ProFile() || !Profile)
        throw ELoadingSettings();
    TOptionsSection* Templates = Profile->FindOptionsSection(cWindowsTamplates);
    if (!Templates)
        throw ELoadingSettings();
    // A class without a template gives null, and LoadSettings then returns without error. Unlike
    // at creation, a caption from the template stays.
    LoadSettings(Templates->FindOptionsSection(ClassName()));
}
