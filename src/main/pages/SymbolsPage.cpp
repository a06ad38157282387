// The symbols tab's panel and controls, the three symbol search edits with their clear buttons and timer, and
// the events of the symbol grids: selection, double click, sorting and the symbols popup.

#include "main/pages/SymbolsPage.h"

#include "main/pages/PageContext.h"
#include "main/pages/PageWidgets.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "model/Structure.h"
#include "platform/widgets/PlatformHooks.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Builds the symbols tab and the coverage page's symbol search, and turns edit, timer and grid
// events into refills, selections and actions. CreatePanel and CreateFindSmblEdit come before
// CreateControls, which completes the edits they made and hooks the grids. A search edit holds its
// placeholder as real text in the grey below, and each change restarts the one timer the three
// edits share. A click in a hooked grid stores the symbol's name, both for that grid and as the
// current symbol; SelectRememberedRow finds the row again by the first, and the popup reads the
// second.
constexpr unsigned cPlaceholderColor = 0xB3B3B3; // #RRGGBB
constexpr int cSearchMaxLength = 1000;

// The colour is state as well as looks: IsPlaceholderShown reads it back, so code that writes or
// removes the placeholder has to set the colour too.
void SetEditTextColor(QLineEdit* Edit, const QColor& Color) {
    QPalette Pal = Edit->palette();
    Pal.setColor(QPalette::Text, Color);
    Edit->setPalette(Pal);
}

// The pictures of a price's last move, at their places in the grids' image list.
QVector<QPixmap> DirectionImages() {
    // The size is right only while cImageDirectionNone is the largest of the three indices used
    // here; places between them that are not drawn stay null pixmaps.
    QVector<QPixmap> Images(cImageDirectionNone + 1);
    auto Draw = [](const QColor& Color, const QPolygon& Shape) {
        QPixmap P(10, 10);
        // A new pixmap's content is undefined until it is filled.
        P.fill(Qt::transparent);
        QPainter Painter(&P);
        Painter.setRenderHint(QPainter::Antialiasing);
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(Color);
        Painter.drawPolygon(Shape);
        return P;
    };
    Images[cImageDirectionUp] =
        Draw(QColor(0x12, 0x9E, 0x40), QPolygon({QPoint(5, 1), QPoint(10, 9), QPoint(0, 9)}));
    Images[cImageDirectionDown] =
        Draw(QColor(0xCB, 0x23, 0x2C), QPolygon({QPoint(0, 1), QPoint(10, 1), QPoint(5, 9)}));
    Images[cImageDirectionNone] =
        Draw(QColor(0xA0, 0xA6, 0xAE), QPolygon({QPoint(1, 4), QPoint(9, 4), QPoint(9, 6), QPoint(1, 6)}));
    return Images;
}

// A text read as a Boolean as the platform reads one: "True" or "False" in any letter case, or a
// number (0 is False); nothing for any other text.
std::optional<bool> ReadBoolean(const QString& Text) {
    const QString T = Text.trimmed();
    if (T.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (T.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool Ok = false;
    const double Number = T.toDouble(&Ok);
    // So "1" and "0.5" read as true and "0.0" as false, while an empty text fails the conversion
    // and falls through to nothing.
    if (Ok)
        return Number != 0;
    return std::nullopt;
}

bool IsPairColumn(TStringGrid* Grid, int ACol) {
    // A caption missing from the grid gives a negative index too, so without this test a column of
    // -1 would match a hidden pair column.
    if (ACol < 0)
        return false;
    for (const QString* Caption :
         {&cHSTBuyPosition, &cHSTSellPosition, &cHSTNetPosition, &cHSTProfitPosition})
        if (GetColumnIndexByCaption(Grid, *Caption) == ACol)
            return true;
    return false;
}

} // namespace

TSymbolsPage::TSymbolsPage(TPageContext& Context, TFilterHedgeSymbols& FilterHedgeSymbols, QObject* Parent)
    : QObject(Parent), FilterHedgeSymbols(FilterHedgeSymbols), FContext(Context) {
    FindSymbolTimer = new TTimer(this);
    FindSymbolTimer->SetInterval(cFindSymbolIntervalMs);
    // Off until the first change of a search edit, so building the page starts no fill.
    FindSymbolTimer->SetEnabled(false);
    FindSymbolTimer->OnTimer = [this] { FindSymbolTimerTimer(); };
}

TSymbolsPage::~TSymbolsPage() = default;

// --- controls ---

QWidget* TSymbolsPage::CreatePanel(QWidget* Parent) {
    SymbolsPanel = PageWidgets::NamedWidget(QStringLiteral("SymbolsPanel"), Parent);
    auto* L = new QVBoxLayout(SymbolsPanel);
    L->setContentsMargins(0, 0, 0, 0);
    L->setSpacing(0);
    StatusSymbolsPanel = PageWidgets::ToolStrip(QStringLiteral("StatusSymbolsPanel"), SymbolsPanel);
    auto* Tools = static_cast<QHBoxLayout*>(StatusSymbolsPanel->layout());
    FindSymbolsEdt = new QLineEdit(StatusSymbolsPanel);
    FindSymbolsEdt->setObjectName(QStringLiteral("FindSymbolsEdt"));
    FindSymbolsEdt->setFixedWidth(220);
    Tools->addWidget(FindSymbolsEdt);
    Tools->addStretch(1);
    SymbolsCountLbl = new QLabel(StatusSymbolsPanel);
    SymbolsCountLbl->setObjectName(QStringLiteral("SymbolsCountLbl"));
    Tools->addWidget(SymbolsCountLbl);
    L->addWidget(StatusSymbolsPanel);
    FSymbolsGrid = PageWidgets::NamedGrid(QStringLiteral("SymbolsGrid"), SymbolsPanel);
    L->addWidget(FSymbolsGrid, 1);
    // The super manager's, after the search; made last so that Tab reaches the grid first.
    ExportToCSVSymbolsBtn = new QPushButton(StatusSymbolsPanel);
    ExportToCSVSymbolsBtn->setObjectName(QStringLiteral("ExportToCSVSymbolsBtn"));
    // CreateSearchEdit later inserts the clear button at this same place, right after the edit,
    // which moves the export button one further: edit, clear, export.
    Tools->insertWidget(Tools->indexOf(FindSymbolsEdt) + 1, ExportToCSVSymbolsBtn);
    return SymbolsPanel;
}

// Makes the bare edit only. Its placeholder, clear button and events come from CreateControls,
// which skips an edit that is still null, so this has to run first.
QLineEdit* TSymbolsPage::CreateFindSmblEdit(QWidget* Holder) {
    FindSmblEdit = new QLineEdit(Holder);
    FindSmblEdit->setObjectName(QStringLiteral("FindSmblEdit"));
    FindSmblEdit->setFixedWidth(180);
    return FindSmblEdit;
}

void TSymbolsPage::CreateControls(const TLinks& Links) {
    FLinks = Links;
    CreateSearchEdit(FindSymbolsEdt, ClearSymbolsBtn, QStringLiteral("ClearSymbolsBtn"));
    CreateSearchEdit(FindSmblEdit, ClearFindEditBtn, QStringLiteral("ClearFindEditBtn"));

    // The coverage symbols page: its search edit, and the counter at the right end of its strip.
    QWidget* Tools = Links.CoverageSymbolsStatusPnl;
    auto* L = qobject_cast<QHBoxLayout*>(Tools->layout());
    HedgeFindSymbolsEdt = new QLineEdit(Tools);
    HedgeFindSymbolsEdt->setObjectName(QStringLiteral("HedgeFindSymbolsEdt"));
    HedgeFindSymbolsEdt->setFixedWidth(220);
    // The edit must be in the layout before CreateSearchEdit looks up its index: for an absent
    // widget that is -1, and the clear button would land at place 0, not after the edit.
    L->addWidget(HedgeFindSymbolsEdt);
    CreateSearchEdit(HedgeFindSymbolsEdt, HedgeClearFindSymbolsBtn,
                     QStringLiteral("HedgeClearFindSymbolsBtn"));
    L->addStretch(1);
    HedgeSymbolsCountLbl = new QLabel(Tools);
    HedgeSymbolsCountLbl->setObjectName(QStringLiteral("HedgeSymbolsCountLbl"));
    L->addWidget(HedgeSymbolsCountLbl);

    const QVector<QPixmap> Images = DirectionImages();
    SymbolsGrid()->SetImages(Images);
    // The administrator's grid may be null, as HookSymbolGrid skips it; the other two are used
    // unchecked below and must exist by now.
    for (TStringGrid* Grid : {SymbolsGrid(), HedgeSymbolsGrid(), AdminSymbolsGrid()})
        HookSymbolGrid(Grid);
    HookSortHooks();
    SymbolsGrid()->OnDblClickCell = [this](int ARow, int) {
        // Row 0 is the heading, so a double click there opens nothing.
        if (ARow > 0 && FLinks.AAddQuote)
            FLinks.AAddQuote->trigger();
    };
    HedgeSymbolsGrid()->OnDblClickCell = [this](int ARow, int) {
        if (ARow > 0 && FLinks.AEditHedgeSymbols)
            FLinks.AEditHedgeSymbols->trigger();
    };

    // The symbols popup: adding a quote and changing the symbol, before its "Auto arrange".
    if (QMenu* Popup = SymbolsGrid()->PopupMenu) {
        // An empty popup gives null here, and inserting before null appends. Since everything goes
        // before the same action, the order is add quote, change symbol, separator, then the older
        // items.
        QAction* Before = Popup->actions().value(0);
        AddQuoteSymbolsMI = new QAction(Popup);
        AddQuoteSymbolsMI->setObjectName(QStringLiteral("AddQuoteSymbolsMI"));
        ChangeSymbolMI = new QAction(Popup);
        ChangeSymbolMI->setObjectName(QStringLiteral("ChangeSymbolMI"));
        Popup->insertAction(Before, AddQuoteSymbolsMI);
        Popup->insertAction(Before, ChangeSymbolMI);
        Popup->insertSeparator(Before);
        connect(AddQuoteSymbolsMI, &QAction::triggered, this, [this] {
            if (FLinks.AAddQuote)
                FLinks.AAddQuote->trigger();
        });
        connect(ChangeSymbolMI, &QAction::triggered, this, [this] {
            if (FLinks.AChangeSymbol)
                FLinks.AChangeSymbol->trigger();
        });
        connect(Popup, &QMenu::aboutToShow, this, [this] { SymbolsPopupPopup(); });
    }
}

// ClearBtn refers to the page's own member, so ClearButtonOf can find the button once events
// arrive. The placeholder is written before textChanged is connected; the other way round,
// building the page would start the timer.
void TSymbolsPage::CreateSearchEdit(QLineEdit* Edit, QToolButton*& ClearBtn, const QString& ClearName) {
    if (!Edit)
        return;
    QWidget* Tools = Edit->parentWidget();
    ClearBtn = new QToolButton(Tools);
    ClearBtn->setObjectName(ClearName);
    ClearBtn->setText(QStringLiteral("\u2715"));
    ClearBtn->setToolTip(cUAFClear);
    ClearBtn->setCursor(Qt::PointingHandCursor);
    ClearBtn->setFixedSize(26, 26);
    if (auto* L = qobject_cast<QHBoxLayout*>(Tools->layout()))
        L->insertWidget(L->indexOf(Edit) + 1, ClearBtn);
    ClearBtn->hide();
    Edit->setMaxLength(cSearchMaxLength);
    ShowPlaceholder(Edit);
    Edit->installEventFilter(this);
    connect(Edit, &QLineEdit::textChanged, this, [this, Edit] { SearchEditChange(Edit); });
    connect(ClearBtn, &QToolButton::clicked, this, [this, Edit] { ClearSearchClick(Edit); });
}

// --- search edits ---

bool TSymbolsPage::HoldsSearch(const QLineEdit* Edit) {
    // An empty edit counts as holding a search, so emptying one goes through the same branch of
    // SearchEditChange as typing and hides the clear button there.
    return Edit && Edit->text() != cFindSymbolPlaceHolder;
}

QToolButton* TSymbolsPage::ClearButtonOf(const QLineEdit* Edit) const {
    return Edit == FindSymbolsEdt        ? ClearSymbolsBtn
           : Edit == FindSmblEdit        ? ClearFindEditBtn
           : Edit == HedgeFindSymbolsEdt ? HedgeClearFindSymbolsBtn
                                         : nullptr;
}

void TSymbolsPage::ShowPlaceholder(QLineEdit* Edit) {
    SetEditTextColor(Edit, QColor(QRgb(cPlaceholderColor)));
    Edit->setText(cFindSymbolPlaceHolder);
}

// Goes by colour, not text, so that InitLang still recognises a placeholder whose wording has
// changed since it was written. The mask drops the alpha byte: an opaque 0xFFB3B3B3 becomes
// 0xB3B3B3, which equals the constant.
bool TSymbolsPage::IsPlaceholderShown(const QLineEdit* Edit) {
    return Edit && (Edit->palette().color(QPalette::Text).rgb() & 0xFFFFFF) == cPlaceholderColor;
}

void TSymbolsPage::InitLang() {
    for (QLineEdit* Edit : {FindSymbolsEdt, FindSmblEdit, HedgeFindSymbolsEdt})
        if (Edit && IsPlaceholderShown(Edit))
            ShowPlaceholder(Edit);
}

void TSymbolsPage::SearchEditChange(QLineEdit* Edit) {
    if (HoldsSearch(Edit)) {
        if (QToolButton* Clear = ClearButtonOf(Edit))
            Clear->setVisible(!Edit->text().trimmed().isEmpty());
    } else if (!Edit->hasFocus()) {
        // The placeholder written back (a language change writes it too) is grey.
        SetEditTextColor(Edit, QColor(QRgb(cPlaceholderColor)));
    }
    // One fill 500 ms after the last change.
    FindSymbolTimer->SetEnabled(false);
    // Switching off and on starts the interval anew: changes at 0, 200 and 400 ms lead to one fill
    // at about 900 ms.
    FindSymbolTimer->SetEnabled(true);
}

// Runs on a mouse press as well as on focus, so a placeholder in an edit that already has the
// focus is removed too. With any other text it does nothing, which keeps a search when the user
// comes back to it.
void TSymbolsPage::SearchEditEnter(QLineEdit* Edit) {
    if (Edit->text() != cFindSymbolPlaceHolder)
        return;
    SetEditTextColor(Edit, Qt::black);
    Edit->clear();
}

void TSymbolsPage::SearchEditExit(QLineEdit* Edit) {
    if (Edit->text().isEmpty() || Edit->text() == cFindSymbolPlaceHolder)
        ShowPlaceholder(Edit);
    else
        SetEditTextColor(Edit, Qt::black);
}

void TSymbolsPage::ClearSearchClick(QLineEdit* Edit) {
    // Black comes first, or the emptied edit would still pass for one showing its placeholder. The
    // focus event that follows finds empty text and changes nothing; the placeholder returns when
    // the focus leaves.
    SetEditTextColor(Edit, Qt::black);
    Edit->clear();
    Edit->setFocus();
}

bool TSymbolsPage::eventFilter(QObject* Watched, QEvent* Event) {
    for (QLineEdit* Edit : {FindSymbolsEdt, FindSmblEdit, HedgeFindSymbolsEdt}) {
        if (!Edit || Watched != Edit)
            continue;
        switch (Event->type()) {
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
            SearchEditEnter(Edit);
            break;
        case QEvent::FocusOut:
            SearchEditExit(Edit);
            break;
        case QEvent::KeyPress:
            // Backspace over the whole text empties the edit (not the administrator's).
            if (Edit != FindSmblEdit && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Backspace &&
                Edit->hasSelectedText() && Edit->selectedText() == Edit->text().trimmed()) {
                // The comparison with the trimmed text matters when spaces surround the selection:
                // with "EURUSD" selected in " EURUSD ", a plain Backspace would leave the two
                // spaces behind. Returning true keeps the edit from handling the key again.
                Edit->clear();
                return true;
            }
            break;
        default:
            break;
        }
        // The edit still gets the event, so focus, clicks and other keys keep their normal effect.
        return false;
    }
    return QObject::eventFilter(Watched, Event);
}

// --- the grids' events ---

void TSymbolsPage::HookSymbolGrid(TStringGrid* Grid) {
    if (!Grid)
        return;
    Grid->OnClickCell = [this, Grid](int ARow, int) { SelectSymbolRow(Grid, ARow); };
    // A right click selects as well, because the symbols popup enables its add item by the current
    // symbol.
    Grid->OnRightClickCell = [this, Grid](int ARow, int) { SelectSymbolRow(Grid, ARow); };
}

void TSymbolsPage::HookSortHooks() {
    TStringGrid* Symbols = SymbolsGrid();
    Symbols->SortSettings.Show = true;
    // Quote times sort by time, not as text.
    Symbols->OnGetFormat = [](TStringGrid* Grid, int ACol, TSortStyle& Style) {
        Style = ACol >= 0 && GetColumnIndexByCaption(Grid, cWCTQuoteTime) == ACol ? ssRaw : ssAutomatic;
    };
    // The column is not checked here: whatever text comes is read as a quote time, which suits
    // only the column marked ssRaw above. Unreadable text gets the key 0.
    Symbols->OnSortKeys = [](TStringGrid* Grid, int ACol, std::vector<TGridSortKey>& Keys) {
        ReadSortKeys(Grid, ACol, Keys, [](const QString& Text) {
            TDateTime Time = 0;
            return TGridSortKey::OfNumber(ReadQuoteTime(Text, Time) ? Time : 0);
        });
    };
    Symbols->OnClickSort = [this](TStringGrid*, int ACol) {
        FSortSymbolsIndex = ACol;
        // A column of -1 stands for no sort column, and the grid is then queued for a refresh.
        if (ACol == -1)
            FContext.RefreshOrAddQueueGrid(sSymbols);
    };

    TStringGrid* Hedge = HedgeSymbolsGrid();
    Hedge->SortSettings.Show = true;
    // The "client / covered" columns sort by the part not covered.
    Hedge->OnGetFormat = [](TStringGrid* Grid, int ACol, TSortStyle& Style) {
        Style = IsPairColumn(Grid, ACol) ? ssRaw : ssAutomatic;
    };
    Hedge->OnSortKeys = [](TStringGrid* Grid, int ACol, std::vector<TGridSortKey>& Keys) {
        ReadSortKeys(Grid, ACol, Keys, [](const QString& Text) { return TGridSortKey::OfNumber(CentsKey(HedgePairKey(Text))); });
    };
    Hedge->OnClickSort = [this](TStringGrid*, int ACol) {
        FSortHedgeSymbolsIndex = ACol;
        if (ACol == -1)
            FContext.RefreshOrAddQueueGrid(sHedgeSymbols);
    };
}

// Fewer than two rows means a heading alone, and the earlier selection stays as it was. Otherwise
// -1 stands for the last row and the heading for the first symbol: with five rows, -1 selects row
// 4 and 0 selects row 1.
void TSymbolsPage::SelectSymbolRow(TStringGrid* Grid, int Row) {
    if (!Grid || Grid->RowCount() < 2)
        return;
    if (Row == -1)
        Row = Grid->RowCount() - 1;
    else if (Row == 0)
        Row = 1;
    SelectGridRow(Grid, Row, false);
    const int Col = GetColumnIndexByCaption(Grid, cWCTClientsPositionsSymbol);
    const Structure::TSymbol* Symbol =
        Col >= 0 ? FContext.Data()->Symbols()->GetSymbolByName(Grid->Cells(Col, Grid->Row())) : nullptr;
    // The name is kept, not the pointer, so the model may replace its symbols between clicks. A
    // row whose symbol is not found clears both the current and the grid's remembered name.
    FCurrentSymbol = Symbol ? Symbol->SymbolName() : QString();
    if (Grid == SymbolsGrid())
        FSymbolsGridSymbol = FCurrentSymbol;
    else if (Grid == HedgeSymbolsGrid())
        FHedgeSymbolsGridSymbol = FCurrentSymbol;
    else if (Grid == AdminSymbolsGrid())
        FAdminSymbolsGridSymbol = FCurrentSymbol;
}

QString TSymbolsPage::RememberedSymbol(const TStringGrid* Grid) const {
    return Grid == SymbolsGrid()        ? FSymbolsGridSymbol
           : Grid == HedgeSymbolsGrid() ? FHedgeSymbolsGridSymbol
           : Grid == AdminSymbolsGrid() ? FAdminSymbolsGridSymbol
                                        : QString();
}

// Puts the selection back on the remembered symbol by name, since its row number may have changed.
// When no row holds it, the selection and the remembered name both stay, so a later call can still
// find it. It leaves FCurrentSymbol alone, unlike SelectSymbolRow.
void TSymbolsPage::SelectRememberedRow(TStringGrid* Grid) {
    const QString Name = RememberedSymbol(Grid);
    if (Name.isEmpty() || !FContext.Data()->Symbols()->GetSymbolByName(Name))
        return;
    const int Col = GetColumnIndexByCaption(Grid, cWCTClientsPositionsSymbol);
    // Without a symbol column there is nothing to match, so the grid's present row is selected
    // again.
    if (Col < 0) {
        SelectGridRow(Grid, Grid->Row(), false);
        return;
    }
    for (int R = 0; R < Grid->RowCount(); ++R)
        if (Grid->Cells(Col, R) == Name) {
            SelectGridRow(Grid, R, false);
            return;
        }
}

// Runs at each opening, because the items are separate from the linked actions and would not
// follow a change of their text or visibility.
void TSymbolsPage::SymbolsPopupPopup() {
    if (AddQuoteSymbolsMI) {
        if (const QAction* AddQuote = FLinks.AAddQuote) {
            AddQuoteSymbolsMI->setText(AddQuote->text());
            AddQuoteSymbolsMI->setVisible(AddQuote->isVisible());
        }
        AddQuoteSymbolsMI->setEnabled(!FCurrentSymbol.isEmpty());
    }
    if (ChangeSymbolMI) {
        if (const QAction* Change = FLinks.AChangeSymbol) {
            ChangeSymbolMI->setText(Change->text());
            ChangeSymbolMI->setVisible(Change->isVisible());
        }
        // Changing a symbol's quotes needs the quote archive.
        const std::optional<bool> Archive = ReadBoolean(FContext.Data()->ServerMonitorInfo.QuoteArchiveState);
        // Text that cannot be read as a Boolean, an empty one included, leaves the item disabled.
        ChangeSymbolMI->setEnabled(Archive.value_or(false));
    }
}
