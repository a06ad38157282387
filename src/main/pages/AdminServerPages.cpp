// The administrator's server pages; see AdminServerPages.h.

#include "main/pages/AdminServerPages.h"

#include "main/pages/PageContext.h"
#include "main/pages/PageWidgets.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/KelmTypes.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/TranslateLang.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "NetworkLayer/Unit_Server.h"
#include "admin/EditorWait.h"
#include "admin/ServerPlugin.h"
#include "components/KELMHint/KELMHint.h"
#include "components/KELMTypesComponents/KELMTypesComponents.h"
#include "grids/ServerGridFill.h"
#include "model/Structure.h"
#include "platform/Desktop.h"
#include "platform/grid/StringGrid.h"
#include "platform/widgets/Graphics.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QStyleOption>
#include <QTime>
#include <QTimer>

#include <tuple>

using namespace ServerGridFill;

namespace {

// A main settings value chosen from a drop-down list (the masks and the plain numbers are typed).
bool IsListCode(int Code) {
    // Code 0 is also what a cell with no stored object gives, since an invalid QVariant reads as
    // 0, so captions and section rows are kept out of the list handling without a test of their
    // own.
    return Code != 0 && Code != 233 && Code != 234 && Code != 257;
}

// The drop-down arrow a list value shows at its right end whether or not the cell is chosen.
void DrawDropDownButton(TStringGrid* Grid, QPainter* Painter, const QRect& Cell) {
    // The square is two pixels lower than the cell and at most 18 wide, then loses 4 on each side.
    // In a cell 24 high Side is 18, it starts 3 below the top, and the arrow is 10 by 10; in a
    // cell 16 high Side is 14 and the arrow 6 by 6.
    const int Side = std::min(Cell.height() - 2, 18);
    QStyleOption Arrow;
    Arrow.initFrom(Grid);
    Arrow.rect = QRect(Cell.right() - Side, Cell.top() + (Cell.height() - Side) / 2, Side, Side)
                     .adjusted(4, 4, -4, -4);
    Grid->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &Arrow, Painter, Grid);
}

// The pictures of the plug-in bar's buttons that carry no caption: up, down, and up onto a line.
QIcon PluginBarIcon(int Kind) {
    // Everything is drawn on a 16 by 16 transparent canvas, and the one arrow shape serves all
    // three pictures: Kind 0 as it is, 1 turned over, 2 with a bar under it.
    QPixmap Picture(16, 16);
    Picture.fill(Qt::transparent);
    QPainter P(&Picture);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0x52, 0x60, 0x6D));
    const QPolygonF Up({QPointF(8, 2), QPointF(14, 9), QPointF(10, 9), QPointF(10, 12), QPointF(6, 12),
                        QPointF(6, 9), QPointF(2, 9)});
    // The shift and the negative scale together map y to 16 - y, so the tip at y = 2 lands at y =
    // 14 and the arrow points down. They must be set before the polygon is drawn.
    if (Kind == 1) {
        P.translate(0, 16);
        P.scale(1, -1);
    }
    // For Kind 2 the arrow goes one pixel up, so its foot ends at y = 11 and leaves a gap of two
    // pixels above the bar, which starts at 13.
    P.drawPolygon(Kind == 2 ? Up.translated(0, -1) : Up);
    if (Kind == 2)
        P.drawRect(QRectF(2, 13, 12, 2));
    return QIcon(Picture);
}

// The state of a row in the server lists lives in the text of its action cell: "Add" or "Apply"
// there means that the row is being typed in. The OnCanEditCell handlers and the click handlers
// both go by this text, so changing these captions in a cell changes what the row allows.
bool IsEditingText(const QString& Text) {
    return Text == cDFGAddDataFeed || Text == cMSGApply;
}

// What is typed in the open editor goes into its cell before the row is read.
void CommitEditor(TStringGrid* Grid) {
    // With no editor open the cells already hold the last values and there is nothing to do.
    if (!Grid->EditorMode())
        return;
    // The delegate's commitData signal makes the view write the editor's text into the model. It
    // has to come before the editor is closed, or the caller could read the cell without the last
    // typing.
    if (QWidget* Editor = Grid->indexWidget(Grid->currentIndex()))
        Q_EMIT Grid->itemDelegate()->commitData(Editor);
    Grid->HideInplaceEdit();
}

// A refused cell: its editor open again on what was typed, in the inputs' error frame, with the
// balloon naming the column (or Name) and the reason under it; both go once the manager types.
void ShowCellError(TStringGrid* Grid, int ACol, int ARow, const QString& Why, const QString& Name = {}) {
    // The editor is opened first because the frame, the property and the balloon all belong to it.
    // If the cell's editor is not a line edit, such as a drop-down list, the cell is merely opened
    // and no reason is shown.
    Grid->ShowInplaceEdit(ACol, ARow);
    auto* Editor = qobject_cast<QLineEdit*>(Grid->indexWidget(Grid->currentIndex()));
    if (!Editor)
        return;
    const TKELMAppearance Look;
    Editor->setStyleSheet(
        QStringLiteral("QLineEdit{border:1px solid %1;}").arg(ToQColor(Look.BorderColorOf(kcsError)).name()));
    Editor->setProperty("kelmError", true);
    // The editor is the balloon's parent, so closing and destroying the editor takes the balloon
    // with it even if nothing more is typed.
    auto* Hint = new TKELMHint(Editor);
    Hint->setObjectName(QStringLiteral("CellErrorHint"));
    Hint->SetHintText((Name.isEmpty() ? Grid->Cells(ACol, 0) : Name) + QStringLiteral(": ") + Why);
    Hint->SetIsError(true);
    Hint->ShowHint();
    Editor->setToolTip(Hint->HintText());
    // textEdited comes from the user's typing and not from setText, so filling the editor by code
    // leaves the error standing. The balloon is the connection's context object and is being
    // deleted from inside its own handler, hence deleteLater; once it is gone the connection goes
    // too.
    QObject::connect(Editor, &QLineEdit::textEdited, Hint, [Editor, Hint] {
        Editor->setStyleSheet(QString());
        Editor->setProperty("kelmError", false);
        Editor->setToolTip(QString());
        Hint->hide();
        Hint->deleteLater();
    });
}

// A grid of a sub-page, in its holder's layout.
TStringGrid* AddPageGrid(const QString& Name, QWidget* Holder) {
    // The grid is the holder's child in any case; without a layout it is still created and
    // returned, but nothing places it.
    TStringGrid* Grid = PageWidgets::NamedGrid(Name, Holder);
    if (Holder->layout())
        Holder->layout()->addWidget(Grid);
    return Grid;
}

} // namespace

// Context is kept by the page object for all its later work. The hooks are optional: each one is
// tested before it is called.
TAdminServerPages::TAdminServerPages(TPageContext& Context, THooks Hooks)
    : FContext(Context), FHooks(std::move(Hooks)) {
    // The journal files are downloaded over the link: their buttons go with it.
    connect(&FContext, &TPageContext::OnlineChanged, this, [this](bool Online) {
        if (!Online)
            RefreshGrid(sJournal);
    });
}

// Creates a grid for each holder that is given, and the plug-in buttons if there is a tool strip.
// A page without a holder gets no grid, which is why the other methods test the grid before using
// it. Create hangs the handlers on these grids, so it has to be called after this.
void TAdminServerPages::CreateControls(const THolders& Holders) {
    // Each entry pairs the address of the member to fill with its holder and object name, so a new
    // page needs one more line here and no change to the loop.
    const std::pair<TStringGrid**, std::pair<QWidget*, const char*>> Grids[] = {
        {&FMonitorGrid, {Holders.Monitor, "MonitorGrid"}},
        {&FMainSettingsGrid, {Holders.MainSettings, "MainSettingsGrid"}},
        {&FDataFeedsGrid, {Holders.DataFeeds, "DataFeedsGrid"}},
        {&FIPAccessGrid, {Holders.IPAccess, "IPAccessGrid"}},
        {&FPluginsSettingsGrid, {Holders.Plugins, "PluginsSettingsGrid"}},
        {&FJournalsGrd, {Holders.Journals, "JournalsGrd"}},
        {&FPrototypeServersGrid, {Holders.PrototypeServers, "PrototypeServersGrid"}}};
    for (const auto& [Field, Place] : Grids)
        if (Place.first)
            *Field = AddPageGrid(QLatin1String(Place.second), Place.first);
    if (Holders.ToolStrip)
        CreatePluginControls(Holders.ToolStrip);
}

// The order is that in which CreatePluginControls puts the buttons on the strip; keep the two
// lists in step. Buttons that were not created are left out, so the list may be empty.
QList<QWidget*> TAdminServerPages::PluginToolButtons() const {
    QList<QWidget*> Buttons;
    for (QPushButton* B : {AddPluginBtn, PluginMoveUpBtn, PluginMoveDownBtn, RemovePluginBtn, EditPluginBtn,
                           ChangePluginStatusBtn, UploadPluginBtn})
        if (B)
            Buttons << B;
    return Buttons;
}

// Connects the events of the grids to this object's methods and to small rules kept in place. A
// grid that does not exist is passed over. The edit rules narrow CanEdit with "&&" where the grid
// has already decided, so they can forbid a cell but not open one that the grid refused.
void TAdminServerPages::Create(QAction* PluginAdd, QAction* PluginEdit) {
    if (TStringGrid* Grid = MainSettingsGrid()) {
        Grid->OnCanEditCell = [Grid](int ACol, int ARow, bool& CanEdit) {
            // Captions, sections, the server's name and the Apply row are not values to edit.
            const ServerGridFill::TMainSettingsRow* Row = FindMainSettingsRow(Grid->Cells(0, ARow));
            CanEdit = CanEdit && ACol == 1 && Row && Row->Set && *Row->Caption != cMSGServerName;
        };
        // Other cells leave Editor untouched and so keep the grid's own choice, a typed value.
        Grid->OnGetEditorType = [Grid](int ACol, int ARow, TEditorType& Editor) {
            if (IsListCode(Grid->Objects(ACol, ARow).toInt()))
                Editor = edComboList;
        };
        Grid->OnCustomCellDraw = [Grid](QPainter* Painter, int ACol, int ARow, const QRect& Rect, bool) {
            if (ACol == 1 && IsListCode(Grid->Objects(ACol, ARow).toInt()))
                DrawDropDownButton(Grid, Painter, Rect);
        };
        // One click on a list value opens its list.
        Grid->OnClickCell = [Grid](int ARow, int ACol) {
            // Row 0 is the heading. The EditorMode test keeps a click from opening a second time
            // an editor that is already open.
            if (ACol == 1 && ARow > 0 && IsListCode(Grid->Objects(ACol, ARow).toInt()) && !Grid->EditorMode())
                Grid->ShowInplaceEdit(ACol, ARow);
        };
        Grid->OnGetEditorProp = [Grid](int ACol, int ARow) {
            // The grid has one set of combo strings for all its rows, so the choices of the row
            // edited before must be cleared first, or they would be offered here as well.
            Grid->ClearComboString();
            for (const QString& Text : MainSettingsList(Grid->Objects(ACol, ARow).toInt()))
                Grid->AddComboString(Text);
        };
        Grid->OnGetEditMask = [Grid](int ACol, int ARow, QString& Mask) {
            const int Code = Grid->Objects(ACol, ARow).toInt();
            if (ACol == 1 && (Code == 233 || Code == 234))
                Mask = QStringLiteral("!00:00:00;1; ");
        };
        // A time row shows the user's long time ("2:40:29 PM"); its mask holds the 24-hour form.
        Grid->OnGetEditText = [Grid](int ACol, int ARow, QString& Value) {
            // The text is replaced only if it reads as a long time: "2:40:29 PM" becomes
            // "14:40:29", while a text that does not read goes to the editor unchanged.
            const int Code = Grid->Objects(ACol, ARow).toInt();
            QTime Time;
            if (ACol == 1 && (Code == 233 || Code == 234) && ReadLongTimeText(Value, Time))
                Value = Time.toString(QStringLiteral("HH:mm:ss"));
        };
        Grid->OnGetCellColor = [](TStringGrid* G, int ACol, int ARow, bool, QColor& Brush, QFont& Font) {
            StyleTotalsRowCell(G, ACol, ARow, Font, Brush);
        };
        Grid->OnEditCellDone = [this](int ACol, int ARow) { MainSettingsGridEditCellDone(ACol, ARow); };
        Grid->OnButtonClick = [this, Grid](int ACol, int ARow) {
            // The caption is compared as well as the presence of a button, so another button in
            // this grid would not send the settings.
            if (Grid->HasButton(ACol, ARow) && Grid->Cell(ACol, ARow).ButtonCaption == cMSGApply)
                ApplyMainSettings();
        };
    }
    if (TStringGrid* Grid = MonitorGrid()) {
        Grid->OnButtonClick = [this](int ACol, int ARow) { MonitorGridButtonClick(ACol, ARow); };
        // Only the server version can be selected and copied.
        Grid->OnCanEditCell = [](int ACol, int ARow, bool& CanEdit) {
            // The version is found by its place, column 1 of row 9. If the order of the monitor's
            // rows changes, this number has to follow.
            CanEdit = CanEdit && ACol == 1 && ARow == 9;
        };
    }
    if (TStringGrid* Grid = JournalsGrd()) {
        Grid->OnCanEditCell = [](int, int, bool& CanEdit) { CanEdit = false; };
        // While offline the selection may stay in column 0 but not move to the right of it. The
        // double-click handler keeps the same rule, so a file can still be opened by its name.
        Grid->OnCellChanging = [this](int, int, int, int NewCol, bool& Allow) {
            if (!FContext.IsOnlineServerStatus() && NewCol > 0)
                Allow = false;
        };
        Grid->OnClickCell = [this](int ARow, int ACol) { JournalsGrdClickCell(ARow, ACol); };
        Grid->OnDblClickCell = [this](int ARow, int ACol) { JournalsGrdDblClickCell(ARow, ACol); };
        // The chosen row's "Download" stands out from the rest of the row in the grid's own font.
        Grid->OnGetCellColor = [](TStringGrid* G, int ACol, int ARow, bool Selected, QColor& Brush,
                                  QFont& Font) {
            // Outside the selected row's download column nothing is touched, so the grid's own
            // colours remain.
            if (!Selected || ARow < 1 || ACol != GetColumnIndexByCaption(G, cMFDownload))
                return;
            Brush = ColorFromTColor(0xBAEFFE);
            Font = G->font();
        };
    }
    if (TStringGrid* Grid = IPAccessGrid()) {
        Grid->OnCanEditCell = [Grid](int ACol, int ARow, bool& CanEdit) {
            // Columns 1 and 2 hold the two ends of the address range, and column 3 tells whether
            // the row is being edited. A row that shows "Edit" there is read-only until its action
            // is clicked.
            CanEdit = CanEdit && (ACol == 1 || ACol == 2) && IsEditingText(Grid->Cells(3, ARow));
        };
        Grid->OnClickCell = [this](int ARow, int ACol) { IPAccessGridClickCell(ARow, ACol); };
    }
    if (TStringGrid* Grid = DataFeedsGrid()) {
        Grid->OnCanEditCell = [Grid](int ACol, int ARow, bool& CanEdit) {
            CanEdit = CanEdit && ACol == 1 && IsEditingText(Grid->Cells(3, ARow));
        };
        Grid->OnClickCell = [this](int ARow, int ACol) { DataFeedsGridClickCell(ARow, ACol); };
    }
    if (TStringGrid* Grid = PrototypeServersGrid()) {
        Grid->OnCanEditCell = [Grid](int ACol, int ARow, bool& CanEdit) {
            // This grid has one column fewer than the other two lists, so its state is in column
            // 2, and the name in column 0 can be typed as well as the address.
            CanEdit = CanEdit && (ACol == 0 || ACol == 1) && IsEditingText(Grid->Cells(2, ARow));
        };
        Grid->OnClickCell = [this](int ARow, int ACol) { PrototypeServersGridClickCell(ARow, ACol); };
    }
    CreatePluginMenu(PluginAdd, PluginEdit);
}

void TAdminServerPages::CreatePluginControls(QWidget* ToolStrip) {
    // The buttons are added to the strip's own horizontal layout; with any other layout, or none,
    // no button is created and the members stay as they were.
    auto* Bar = qobject_cast<QHBoxLayout*>(ToolStrip->layout());
    if (!Bar)
        return;
    const std::pair<QPushButton**, const char*> Buttons[] = {
        {&AddPluginBtn, "AddPluginBtn"},           {&PluginMoveUpBtn, "PluginMoveUpBtn"},
        {&PluginMoveDownBtn, "PluginMoveDownBtn"}, {&RemovePluginBtn, "RemovePluginBtn"},
        {&EditPluginBtn, "EditPluginBtn"},         {&ChangePluginStatusBtn, "ChangePluginStatusBtn"},
        {&UploadPluginBtn, "UploadPluginBtn"}};
    for (const auto& [Field, Name] : Buttons) {
        auto* B = new QPushButton(ToolStrip);
        B->setObjectName(QLatin1String(Name));
        *Field = B;
        B->setMinimumWidth(75);
        B->setCursor(Qt::PointingHandCursor);
        Bar->addWidget(B);
        // Each button starts hidden. PluginToolButtons hands them out as a group, so that they can
        // be shown where they are needed.
        B->hide();
    }
    // Three of them show a picture, named by their hint (a text of no language).
    const std::tuple<QPushButton*, const QString*, int> Pictures[] = {{PluginMoveUpBtn, &cFixMoveUp, 0},
                                                                      {PluginMoveDownBtn, &cFixMoveDown, 1},
                                                                      {UploadPluginBtn, &cFixUpload, 2}};
    for (const auto& [B, Hint, Kind] : Pictures) {
        B->setIcon(PluginBarIcon(Kind));
        B->setToolTip(*Hint);
    }
}

void TAdminServerPages::CreatePluginMenu(QAction* PluginAdd, QAction* PluginEdit) {
    TStringGrid* Grid = PluginsSettingsGrid();
    if (!Grid)
        return;
    Grid->SortSettings.Show = true;
    // A right click selects the row under the mouse before the menu is used, since ChosenPlugin
    // goes by the grid's current row and would otherwise give the plug-in chosen earlier.
    Grid->OnRightClickCell = [Grid](int ARow, int) { SelectGridRow(Grid, ARow, false); };
    // The one remembered column of the option settings and plug-ins grids.
    Grid->OnClickSort = [this](TStringGrid*, int ACol) {
        // A negative column is remembered as 0, so the stored value can be used as a column
        // number.
        if (FHooks.RememberSortColumn)
            FHooks.RememberSortColumn(std::max(0, ACol));
    };
    QMenu* Popup = Grid->PopupMenu;
    if (!Popup)
        return;
    // The editor's two items, then the list's own, before "Auto arrange".
    QAction* Before = Popup->actions().value(0);
    for (QAction* Action : {PluginAdd, PluginEdit})
        if (Action)
            Popup->insertAction(Before, Action);
    const std::pair<const char*, const QString*> Items[] = {{"RemovePluginMI", nullptr},
                                                            {"ChangePluginStatusMI", nullptr},
                                                            {"PluginMoveUpMI", &cFixMoveUp},
                                                            {"PluginMoveDownMI", &cFixMoveDown}};
    for (const auto& [Name, FixedText] : Items) {
        auto* Item = new QAction(Popup);
        Item->setObjectName(QLatin1String(Name));
        // The others take their captions with the window's.
        if (FixedText)
            Item->setText(*FixedText);
        // The items get object names but no handlers here; the names are what other code can find
        // them by.
        Popup->insertAction(Before, Item);
    }
    Popup->insertSeparator(Before);
}

// Draws one grid from the data held by the client, without asking the server. The result tells
// whether the type belongs to these pages, not whether something was drawn: it is true even if the
// grid does not exist, and false for a type of another page.
bool TAdminServerPages::RefreshGrid(TGridType GridType) {
    Structure::TData* Data = FContext.Data();
    TStringGrid* Grid = nullptr;
    switch (GridType) {
    case sMonitor:
        if ((Grid = MonitorGrid()))
            DrawMonitorGrid(Grid, Data->ServerMonitorInfo);
        return true;
    case sMainSettings:
        if ((Grid = MainSettingsGrid())) {
            // A value being typed is not overwritten under the manager's hands.
            if (Grid->EditorMode())
                return true;
            // Fewer than three rows means that the captions have not been built yet. They must be
            // there before the values, which are drawn into the rows they name.
            if (Grid->RowCount() < 3)
                RefreshMainSettingsGridHead();
            DrawMainSettingsGrid(Grid, Data->ServerMainSettingsInfo);
        }
        return true;
    case sJournal:
        if ((Grid = JournalsGrd()))
            DrawJournalsGrid(Grid, Data->JournalFilesInfo, FContext.IsOnlineServerStatus());
        return true;
    case sPluginsSettings:
        if ((Grid = PluginsSettingsGrid())) {
            // The plug-in list is this object's own, not part of the context's data. The columns
            // are sized once the rows are in, and the sort comes last because it works on the rows
            // just drawn.
            DrawPluginsSettingsGrid(Grid, Plugins);
            AutoSizeGridColumns(Grid, sPluginsSettings);
            if (FHooks.SortByOptionSettingColumn)
                FHooks.SortByOptionSettingColumn(Grid);
        }
        return true;
    case sIPAccess:
        // The three server lists leave editing mode before they are drawn again, so a refresh
        // drops a row that was being typed. This is what Cancel relies on, and why a refused entry
        // that should stay open must not be followed by a refresh.
        SetEditingMode(IPAccessGrid(), false);
        DrawIPAccessGrid(IPAccessGrid(), Data->IPDiapasons);
        return true;
    case sDataFeeds:
        SetEditingMode(DataFeedsGrid(), false);
        DrawDataFeedsGrid(DataFeedsGrid(), Data->DataFeeds);
        return true;
    case sPrototypeServers:
        SetEditingMode(PrototypeServersGrid(), false);
        DrawPrototypeServersGrid(PrototypeServersGrid(), Data->PrototypeServers);
        return true;
    default:
        return false;
    }
}

// Works in two steps: first the page's grid is drawn from what the client holds, then, if the
// server is connected, data that is still lacking is asked for. A name that is in neither list
// does nothing.
void TAdminServerPages::PageShown(const QString& Name) {
    // What the model holds is shown at once, not a timer tick later.
    static const std::pair<const char*, TGridType> Shown[] = {
        {"MonitorButtonPnl", sMonitor},
        {"MainSettingsButtonPnl", sMainSettings},
        {"JournalsButtonPnl", sJournal},
        {"IPAccessButtonPnl", sIPAccess},
        {"DataFeedsButtonPnl", sDataFeeds},
        {"PrototypeServersButtonPnl", sPrototypeServers},
        {"PluginsSettingsButtonPnl", sPluginsSettings}};
    for (const auto& [Page, GridType] : Shown)
        if (Name == QLatin1String(Page))
            FContext.RefreshGrid(GridType);
    TServerRequests* Link = FContext.Server();
    // Offline the page still shows what is held from before; just the request is left out.
    if (!Link || !FContext.IsServerConnected())
        return;
    if (Name == QLatin1String("JournalsButtonPnl")) {
        // The file list is asked for unless at least one entry is still marked jsDownload. An
        // empty list, or one whose files are all marked otherwise, therefore leads to a request
        // each time the page is shown.
        bool AnyToDownload = false;
        for (const Structure::TJournalFileInfo& File : FContext.Data()->JournalFilesInfo)
            AnyToDownload = AnyToDownload || File.Status == Structure::jsDownload;
        if (!AnyToDownload)
            Link->GetJournalFilesInfo(FContext.AnswerHandler(), mptMiddle, 3);
    } else if (Name == QLatin1String("IPAccessButtonPnl")) {
        // An empty list is the sign that nothing has been received. A server that really has no
        // entries is thus asked again at each showing, while a filled list is not.
        if (FContext.Data()->IPDiapasons.empty())
            Link->Broker_GetAllowedBrokersIPs(FContext.AnswerHandler(), mptMiddle, 3);
    } else if (Name == QLatin1String("DataFeedsButtonPnl")) {
        if (FContext.Data()->DataFeeds.empty())
            Link->Broker_GetAllDataFeeds(FContext.AnswerHandler(), mptMiddle, 3);
    } else if (Name == QLatin1String("PrototypeServersButtonPnl")) {
        if (FContext.Data()->PrototypeServers.empty() && FContext.IsSuperManager())
            Link->GetPrototypeServers(FContext.AnswerHandler());
    }
}

// --- main settings ---

void TAdminServerPages::RefreshMainSettingsGridHead() {
    // Building the rows leaves them without fresh values, so a redraw of the grid is queued as
    // well.
    if (TStringGrid* Grid = MainSettingsGrid()) {
        BuildMainSettingsHead(Grid, FContext.IsSuperManager());
        FContext.RefreshOrAddQueueGrid(sMainSettings);
    }
}

// Checks a value as soon as its editor closes. A malformed number is kept and shown with its
// reason, a malformed autoload period is put back to the value on record, and anything else is
// left for ApplyMainSettings to read.
void TAdminServerPages::MainSettingsGridEditCellDone(int ACol, int ARow) {
    TStringGrid* Grid = MainSettingsGrid();
    if (!Grid || ACol != 1)
        return;
    const QString Caption = Grid->Cells(0, ARow);
    const bool Min = Caption == cMSGMinQuoteArchiveLoadPeriod;
    const bool Period = Min || Caption == cMSGMaxQuoteArchiveLoadPeriod;
    // A number that does not read (the check border's "12a.5") stays in its cell with the reason
    // beside it, as Apply would refuse it; the editor opens again once this one has closed. The
    // autoload periods have a rule of their own below.
    if (const ServerGridFill::TMainSettingsRow* Row = FindMainSettingsRow(Caption);
        !Period && Row && Row->Set && (Row->Kind == ServerGridFill::TSettingKind::skInteger || Row->Kind == ServerGridFill::TSettingKind::skDecimal)) {
        // The row's own Set is tried on a throwaway record, so the check follows the very rule
        // that Apply uses and changes no real settings. The caption is compared too, because the
        // rows may have been rebuilt by the time the delayed call runs.
        const auto Refused = [Grid, ARow, Row, Caption] {
            Unit_QueryTypes::TServerMainSettingsInfo Probe;
            return Grid->Cells(0, ARow) == Caption && !Row->Set(Probe, Grid->Cells(1, ARow));
        };
        if (Refused()) {
            // The grid is the timer's context object, so the call is dropped if the grid is
            // destroyed first. The second check is needed because the cell may have been redrawn
            // with a good value in between.
            QTimer::singleShot(0, Grid, [Grid, ARow, Caption, Refused] {
                if (Refused())
                    ShowCellError(Grid, 1, ARow, cLSWrongFormat, Caption);
            });
            return;
        }
    }
    if (!Period)
        return;
    if (IsQuoteArchiveLoadPeriodText(Grid->Cells(1, ARow)))
        return;
    FContext.ShowNotice(cMSGInvalidParametersFormat, 3000, false);
    const auto& Info = FContext.Data()->ServerMainSettingsInfo;
    // The typed period is thrown away and the last value received from the server returns, for the
    // lower or the upper limit according to the row's caption.
    Grid->SetCells(1, ARow,
                   QString::number(Min ? Info.MinQuoteArchiveLoadPeriod : Info.MaxQuoteArchiveLoadPeriod));
}

// Takes the open editor's text, reads the whole grid into a copy of the settings, and sends that
// copy as one request. A value that cannot be read stops it before anything is sent, with the
// cursor placed on the row at fault.
void TAdminServerPages::ApplyMainSettings() {
    TStringGrid* Grid = MainSettingsGrid();
    TServerRequests* Link = FContext.Server();
    if (!Grid)
        return;
    CommitEditor(Grid);
    // Everything into a copy: the record changes only when the server sends the settings back.
    Unit_QueryTypes::TServerMainSettingsInfo Settings = FContext.Data()->ServerMainSettingsInfo;
    int BadRow = -1;
    // BadRow is filled in by the reading when it fails; until then it is -1, so it must not be
    // used as a row number after a success.
    if (!ReadMainSettingsGrid(Grid, Settings, BadRow)) {
        FContext.ShowNotice(cLSWrongFormat + QStringLiteral(": ") + Grid->Cells(0, BadRow), 3000, false);
        Grid->SetRow(BadRow);
        Grid->SetCol(1);
        return;
    }
    // Tested after the grid has been read, so a malformed value is reported even without a link.
    // While an earlier Apply is still waiting for its verdict, a second one is not sent.
    if (!Link || (FMainSettingsWait && FMainSettingsWait->Waiting()))
        return;
    // The wait object is made at the first Apply and used again for later ones, so its handlers
    // are set once. They hold the grid's pointer and rely on the same grid staying in place.
    if (!FMainSettingsWait) {
        // Apply sends once: the grid waits for the verdict, or gives up after the time-out.
        FMainSettingsWait = new TEditorWait(FContext.Window(), FContext.Session(), QString());
        FMainSettingsWait->SetAsked(cRWAskedSettings);
        FMainSettingsWait->OnLock = [Grid] { Grid->setEnabled(false); };
        FMainSettingsWait->OnRelease = [Grid] { Grid->setEnabled(true); };
        // Success releases the wait with an empty text.
        FMainSettingsWait->OnSuccess = [Wait = FMainSettingsWait] { Wait->Release(QString()); };
    }
    // Begin is evaluated before the request goes out, because its result is the answer handler
    // that the request carries. The page's usual handler is passed into it.
    Link->Broker_ApplyMainSettings(Settings, FMainSettingsWait->Begin(1056, FContext.AnswerHandler()),
                                   mptMiddle, 1);
    FContext.Note(QStringLiteral("ApplyMainSettings"));
}

// --- monitor ---

void TAdminServerPages::MonitorGridButtonClick(int ACol, int ARow) {
    TStringGrid* Grid = MonitorGrid();
    // The action's name stands in the cell to the left of its button, so a button in column 0
    // would have no caption to read.
    if (!Grid || ACol < 1 || !Grid->HasButton(ACol, ARow))
        return;
    const QString Caption = Grid->Cells(ACol - 1, ARow);
    if (Caption == cMGReloadArchive) {
        TServerRequests* Link = FContext.Server();
        if (!Link)
            return;
        // The button gives way to a "loading" text, so the reload cannot be clicked twice. The
        // record is changed along with the cell because RefreshGrid draws the monitor from that
        // record.
        Grid->RemoveButton(ACol, ARow);
        Grid->SetCells(ACol, ARow, cMGLoading + QStringLiteral("..."));
        FContext.Data()->ServerMonitorInfo.QuoteArchiveState = QStringLiteral("False");
        Link->Broker_ReloadArchive(FContext.AnswerHandler(), mptMiddle, 1);
    } else if (Caption == cMSGRestartServer) {
        // A restart drops every connection of the server: asked first.
        FContext.AskQuestion(cMSGRestartServer + QStringLiteral("?"), [this](bool Yes) {
            // The link is fetched when the answer comes and not when the question is put, since
            // the connection may have ended while the question was open.
            TServerRequests* Link = FContext.Server();
            if (!Yes || !Link)
                return;
            // The hook is told before the request is sent, so the window knows of the restart
            // before connections begin to drop.
            if (FHooks.ServerRestarting)
                FHooks.ServerRestarting();
            Link->Broker_RestartServer(FContext.AnswerHandler(), mptMiddle, 1);
            FContext.Note(QStringLiteral("RestartServer"));
        });
    }
}

// --- journals ---

QString TAdminServerPages::ServerJournalName(const QString& FileName) {
    // The last dot decides: "day.5.log" becomes "day.5.ujl", and a name without a dot, such as
    // "day", becomes "day.ujl".
    const int Dot = FileName.lastIndexOf(QLatin1Char('.'));
    return (Dot < 0 ? FileName : FileName.left(Dot)) + QStringLiteral(".ujl");
}

void TAdminServerPages::JournalsGrdClickCell(int ARow, int ACol) {
    TStringGrid* Grid = JournalsGrd();
    if (!Grid || ARow < 1 || !FContext.IsOnlineServerStatus())
        return;
    // Row 0 is the heading, so row 1 stands for entry 0 of the file list. The size is tested
    // because the grid may still show more rows than the list now has.
    if (ACol == GetColumnIndexByCaption(Grid, cMFDownload) &&
        ARow - 1 < int(FContext.Data()->JournalFilesInfo.size()))
        DownloadJournalFile(ARow - 1);
}

void TAdminServerPages::JournalsGrdDblClickCell(int ARow, int ACol) {
    const bool Online = FContext.IsOnlineServerStatus();
    const auto& Files = FContext.Data()->JournalFilesInfo;
    // Offline a double click counts in column 0 alone, the one column that the selection may enter
    // then.
    if (ARow < 1 || (!Online && ACol > 0) || ARow - 1 >= int(Files.size()))
        return;
    const int Index = ARow - 1;
    // What happens depends on the file's status: one not yet here is downloaded, one that is out
    // of date is updated or, offline, opened as it is, and one that is current is opened straight
    // away. The first two need the link.
    switch (Files[size_t(Index)].Status) {
    case Structure::jsDownload:
        if (Online)
            DownloadJournalFile(Index);
        break;
    case Structure::jsUpdate:
        if (Online)
            UpdateJournalFile(Index);
        else
            OpenJournalFile(Index);
        break;
    case Structure::jsOpen:
        OpenJournalFile(Index);
        break;
    }
}

namespace {
QString JournalQuestion(const QString& Action, const QString& Name) {
    // For Arabic the pieces are joined in the opposite order, question mark first and action last,
    // to suit a text that runs from right to left.
    if (CurrLang == QLatin1String("ar"))
        return QStringLiteral("? #") + Name + Action;
    return Action + QStringLiteral(" #") + Name + QStringLiteral("?");
}

// The entry of that name now; the list may have been sorted or replaced while a question was open.
int JournalIndex(const Structure::TJournalFilesInfo& Files, const QString& Name) {
    // The comparison is exact and the first match wins; -1 means that the file is no longer
    // listed.
    for (size_t I = 0; I < Files.size(); ++I)
        if (Files[I].FileName == Name)
            return int(I);
    return -1;
}
} // namespace

void TAdminServerPages::DownloadJournalFile(int FileIndex) {
    const auto& Files = FContext.Data()->JournalFilesInfo;
    if (FileIndex < 0 || FileIndex >= int(Files.size()))
        return;
    // The name is copied before the question is asked, because an index could point to another
    // file if the list changed before the answer.
    const QString Name = ServerJournalName(Files[size_t(FileIndex)].FileName);
    FContext.AskQuestion(JournalQuestion(cSMDownloadFile, Name), [this, Name](bool Yes) {
        if (TServerRequests* Link = FContext.Server(); Yes && Link)
            Link->GetJournalFile(Name, FContext.AnswerHandler(), mptMiddle, 3);
    });
}

// Yes fetches the file again, No opens the copy that is already here. The question shows the
// listed name, while the request uses the server's form of it with the ".ujl" ending.
void TAdminServerPages::UpdateJournalFile(int FileIndex) {
    const auto& Files = FContext.Data()->JournalFilesInfo;
    if (FileIndex < 0 || FileIndex >= int(Files.size()))
        return;
    const QString FileName = Files[size_t(FileIndex)].FileName;
    FContext.AskQuestion(JournalQuestion(cSMUpdateFile, FileName), [this, FileName](bool Yes) {
        if (Yes) {
            if (TServerRequests* Link = FContext.Server())
                Link->GetJournalFile(ServerJournalName(FileName), FContext.AnswerHandler(), mptMiddle, 3);
            return;
        }
        // The position is looked up again by name. If the file has left the list in the meantime,
        // nothing is opened.
        const int Index = JournalIndex(FContext.Data()->JournalFilesInfo, FileName);
        if (Index >= 0)
            OpenJournalFile(Index);
    });
}

void TAdminServerPages::OpenJournalFile(int FileIndex) {
    const auto& Files = FContext.Data()->JournalFilesInfo;
    if (FileIndex < 0 || FileIndex >= int(Files.size()))
        return;
    // Only the bare file name: a listed name never leads outside the journal folder.
    const QString Name = QFileInfo(Files[std::size_t(FileIndex)].FileName).fileName();
    Desktop::OpenDocument(QDir(JournalFolder()).filePath(Name));
}

// --- plug-ins ---

const ServerGridFill::TServerPluginInfo* TAdminServerPages::ChosenPlugin() const {
    // The entry is found through the index stored in the row's column 0, not through the row
    // number, because sorting moves rows while the Plugins list keeps its order. The result points
    // into that list and must not be kept past a change of it; null means no row or no valid
    // index.
    TStringGrid* Grid = PluginsSettingsGrid();
    if (!Grid || Grid->Row() < 1)
        return nullptr;
    const QVariant Index = Grid->Objects(0, Grid->Row());
    if (!Index.isValid() || Index.toInt() < 0 || Index.toInt() >= int(Plugins.size()))
        return nullptr;
    return &Plugins[size_t(Index.toInt())];
}

void TAdminServerPages::PluginEditActionExecute() {
    // The chosen plug-in's own entry; nothing without one.
    if (const ServerGridFill::TServerPluginInfo* Plugin = ChosenPlugin())
        ShowServerPluginForm(FContext.Window(), FContext.Session(), fstEdit, Plugin->Name, Plugin->File);
}

// --- server lists ---

void TAdminServerPages::SetEditingMode(TStringGrid* Grid, bool Editing) {
    // A missing grid is accepted, so callers need not test for it.
    if (!Grid)
        return;
    // The editor is closed before the option is taken away, so none stays open in a grid that no
    // longer allows editing.
    if (!Editing && Grid->EditorMode())
        Grid->HideInplaceEdit();
    quint8 Options = Grid->Options();
    // Editing and whole-row selection exclude each other: each mode sets one flag and clears the
    // other, and the remaining option bits are kept.
    Options =
        Editing ? quint8((Options | goEditing) & ~goRowSelect) : quint8((Options & ~goEditing) | goRowSelect);
    Grid->SetOptions(Options);
}

// Tells the user when there is no connection. The click handlers of the server lists call it
// first, so after it they can use the link without a test of their own.
bool TAdminServerPages::CheckConnected() {
    if (FContext.IsServerConnected() && FContext.Server())
        return true;
    FContext.ShowNotice(cCUTnoConnectToServer, 3000, false);
    return false;
}

bool TAdminServerPages::IsListWaiting(TMainControl Control) const {
    // find is used rather than the index operator, which would add an empty entry for a control
    // that has had no change yet.
    const auto Found = FListWaits.find(Control);
    return Found != FListWaits.end() && Found->second && Found->second->Waiting();
}

// Gives the answer handler for one change to a server list. Each control has a wait object of its
// own, made at the first change and reused after that. The caller disables the control before
// sending; OnRelease enables it again and redraws the grid, so the list then shows what the client
// holds.
TRequestAnswerHandler TAdminServerPages::ListChangeAnswer(TMainControl Control, TGridType GridType) {
    // A reference into the map, so that the new object is stored there. The lambda below copies
    // the pointer itself, not the reference, and stays valid after this method returns.
    TEditorWait*& Wait = FListWaits[Control];
    if (!Wait) {
        Wait = new TEditorWait(FContext.Window(), FContext.Session(), QString());
        Wait->SetAsked(cRWAskedListEntry);
        Wait->OnRelease = [this, Control, GridType] {
            FContext.SetControlEnabled(Control, true);
            FContext.RefreshGrid(GridType);
        };
        // After an accepted change the prototype servers are asked for again. For the other two
        // lists no request is made here.
        Wait->OnSuccess = [this, Wait, GridType] {
            Wait->Release(QString());
            if (GridType == sPrototypeServers)
                if (TServerRequests* Link = FContext.Server())
                    Link->GetPrototypeServers(FContext.AnswerHandler());
        };
    }
    return Wait->Begin(0, FContext.AnswerHandler());
}

// Turns an existing row into one that is being typed. The captions go in before the editor is
// opened, because the OnCanEditCell handlers allow typing only in a row whose action cell says so.
void TAdminServerPages::StartRowEditing(TStringGrid* Grid, int ARow, int ActionCol) {
    SetEditingMode(Grid, true);
    Grid->SetCells(ActionCol, ARow, cMSGApply);
    Grid->SetCells(ActionCol + 1, ARow, cDMCancel);
    Grid->ShowInplaceEdit(1, ARow);
}

// Turns the last, empty row into a new entry with "Add" and "Cancel" beside it. The label in
// column 0 is a proposal for the screen; for address ranges and data feeds it is not part of what
// is sent.
void TAdminServerPages::StartAddRow(TStringGrid* Grid, int ARow, int ActionCol, const QString& Label) {
    SetEditingMode(Grid, true);
    Grid->SetFontColors(0, ARow, QColor(Qt::black));
    Grid->SetCells(0, ARow, Label);
    // No entry yet: nothing for the row to change or delete.
    Grid->SetObjects(0, ARow, -1);
    Grid->SetCells(ActionCol, ARow, cDFGAddDataFeed);
    Grid->SetCells(ActionCol + 1, ARow, cDMCancel);
    Grid->SetAlignments(ActionCol, ARow, Qt::AlignLeft | Qt::AlignVCenter);
    Grid->ShowInplaceEdit(1, ARow);
}

void TAdminServerPages::CancelRowEditing(TStringGrid* Grid, TGridType GridType) {
    // The typed text is not restored cell by cell: the redraw brings back the rows as the client
    // holds them, with their usual captions and the empty last row.
    SetEditingMode(Grid, false);
    FContext.RefreshGrid(GridType);
}

// Asks first, then locks the control and sends. The request itself comes in as Send, so the three
// lists share the question, the check of the link and the wait. Send runs after this method has
// returned and must therefore hold copies of what it needs, such as the entry's ID.
void TAdminServerPages::AskDeletion(const QString& What, TMainControl Control, TGridType GridType,
                                    std::function<void(TServerRequests&, TRequestAnswerHandler)> Send) {
    FContext.AskQuestion(cDFGDeleteDataFeed + QLatin1Char(' ') + What + QStringLiteral("?"),
                         [this, Control, GridType, Send = std::move(Send)](bool Yes) {
                             TServerRequests* Link = FContext.Server();
                             if (!Yes || !Link)
                                 return;
                             FContext.SetControlEnabled(Control, false);
                             Send(*Link, ListChangeAnswer(Control, GridType));
                         });
}

// Decides by the column clicked and the caption found there. The course of a change is: "Edit"
// opens the row, "Apply" checks and sends it, "Cancel" redraws the list. A click on column 0 of
// the last row starts a new entry, and "Delete" asks before it sends.
void TAdminServerPages::IPAccessGridClickCell(int ARow, int ACol) {
    TStringGrid* Grid = IPAccessGrid();
    if (!Grid || !CheckConnected() || ARow < 1 || ARow >= Grid->RowCount())
        return;
    TServerRequests* Link = FContext.Server();
    const QString State = Grid->Cells(3, ARow);
    const QString Second = Grid->Cells(4, ARow);
    // A row without a stored ID counts as -1, which the branches below treat as no entry.
    const int ID = Grid->Objects(0, ARow).isValid() ? Grid->Objects(0, ARow).toInt() : -1;
    if (ACol == 3 && State == cDFGEditDataFeed) {
        StartRowEditing(Grid, ARow, 3);
    } else if (ACol == 3 && (State == cMSGApply || State == cDFGAddDataFeed)) {
        // The last typed address may still be in the editor, so it is put into its cell before
        // both ends are read.
        CommitEditor(Grid);
        QString First, Last;
        if (!ParseIPRange(Grid->Cells(1, ARow), Grid->Cells(2, ARow), First, Last)) {
            const TCellProblem Problem = IPRangeProblem(Grid->Cells(1, ARow), Grid->Cells(2, ARow));
            FContext.ShowNotice(cSMWrongIPAccessAddress, 3000, false);
            LogInfo(QStringLiteral("Error while convert data IP access: ") + Grid->Cells(1, ARow) +
                    QStringLiteral(" - ") + Grid->Cells(2, ARow));
            // The editor opens on the column at fault, or on the first address if the problem
            // names no column. The row stays in editing mode with its text, so it can be corrected
            // and applied again.
            ShowCellError(Grid, Problem.Column > 0 ? Problem.Column : 1, ARow, Problem.Why);
            return;
        }
        const bool Add = State == cDFGAddDataFeed;
        if (!Add && ID < 0)
            return;
        // Editing ends and the grid is locked before the request goes out, so the row cannot be
        // changed or sent twice while the answer is awaited.
        SetEditingMode(Grid, false);
        FContext.SetControlEnabled(mcIPAccessGrid, false);
        if (Add)
            Link->Broker_AddAllowedBrokersIPs(First, Last, ListChangeAnswer(mcIPAccessGrid, sIPAccess),
                                              mptHigh, 1);
        else
            Link->Broker_EditAllowedBrokersIPs(ID, First, Last, ListChangeAnswer(mcIPAccessGrid, sIPAccess),
                                               mptHigh, 1);
    } else if (ACol == 0 && State.isEmpty() && ARow == Grid->RowCount() - 1) {
        // The number is one less than the row: a new range in row 4 is labelled with 3, so the
        // numbering starts at 0 in row 1.
        StartAddRow(Grid, ARow, 3, cIAGDiapason + QString::number(ARow - 1));
    } else if (ACol == 4 && Second == cDFGDeleteDataFeed && ID >= 0) {
        const QString Range = Grid->Cells(1, ARow) + QStringLiteral(" - ") + Grid->Cells(2, ARow);
        // The ID is captured by value because the grid may be redrawn, and the row hold another
        // entry, before the question is answered.
        AskDeletion(Range, mcIPAccessGrid, sIPAccess, [ID](TServerRequests& L, TRequestAnswerHandler Answer) {
            L.Broker_DelAllowedBrokersIPs(ID, Answer, mptHigh, 1);
        });
    } else if (ACol == 4 && Second == cDMCancel) {
        CancelRowEditing(Grid, sIPAccess);
    }
}

void TAdminServerPages::DataFeedsGridClickCell(int ARow, int ACol) {
    TStringGrid* Grid = DataFeedsGrid();
    if (!Grid || !CheckConnected() || ARow < 1 || ARow >= Grid->RowCount())
        return;
    TServerRequests* Link = FContext.Server();
    const QString State = Grid->Cells(3, ARow);
    const QString Second = Grid->Cells(4, ARow);
    // A data feed is known to the server by the name in column 0 and has no number, so this text
    // is what an edit or a deletion sends.
    const QString BlockName = Grid->Cells(0, ARow);
    if (ACol == 3 && State == cDFGEditDataFeed) {
        StartRowEditing(Grid, ARow, 3);
    } else if (ACol == 3 && (State == cMSGApply || State == cDFGAddDataFeed)) {
        CommitEditor(Grid);
        QString Address;
        int Port = 0;
        // One cell holds both address and port. Nothing is sent unless both can be read from it;
        // otherwise the cell opens again with the reason.
        if (!ParseDataFeedAddress(Grid->Cells(1, ARow), Address, Port)) {
            FContext.ShowNotice(cSMWrongDataFeedAddress, 3000, false);
            ShowCellError(Grid, 1, ARow, DataFeedAddressProblem(Grid->Cells(1, ARow)).Why);
            return;
        }
        SetEditingMode(Grid, false);
        FContext.SetControlEnabled(mcDataFeedsGrid, false);
        if (State == cDFGAddDataFeed)
            Link->Broker_AddDataFeed(Address, Port, ListChangeAnswer(mcDataFeedsGrid, sDataFeeds), mptHigh,
                                     1);
        else
            Link->Broker_EditDataFeed(BlockName, Address, Port, ListChangeAnswer(mcDataFeedsGrid, sDataFeeds),
                                      mptHigh, 1);
    } else if (ACol == 0 && State.isEmpty() && ARow == Grid->RowCount() - 1) {
        // A new feed in row 3 is shown as "TCP2". The request to add it carries just the address
        // and the port.
        StartAddRow(Grid, ARow, 3, QStringLiteral("TCP") + QString::number(ARow - 1));
    } else if (ACol == 4 && Second == cDFGDeleteDataFeed && !BlockName.isEmpty()) {
        AskDeletion(BlockName, mcDataFeedsGrid, sDataFeeds,
                    [BlockName](TServerRequests& L, TRequestAnswerHandler Answer) {
                        L.Broker_DelDataFeed(BlockName, Answer, mptHigh, 1);
                    });
    } else if (ACol == 4 && Second == cDMCancel) {
        CancelRowEditing(Grid, sDataFeeds);
    }
}

// Follows the same course as the other two lists, but with the captions in columns 2 and 3, and
// with a name that is typed and sent along with the address.
void TAdminServerPages::PrototypeServersGridClickCell(int ARow, int ACol) {
    TStringGrid* Grid = PrototypeServersGrid();
    if (!Grid || !CheckConnected() || ARow < 1 || ARow >= Grid->RowCount())
        return;
    TServerRequests* Link = FContext.Server();
    const QString State = Grid->Cells(2, ARow);
    const QString Second = Grid->Cells(3, ARow);
    const int ID = Grid->Objects(0, ARow).isValid() ? Grid->Objects(0, ARow).toInt() : -1;
    if ((ACol == 0 || ACol == 1) && IsEditingText(State)) {
        // Opening a row puts the editor on the address; a click on either cell moves it to the
        // name or back.
        Grid->ShowInplaceEdit(ACol, ARow);
    } else if (ACol == 0 && Grid->Cells(0, ARow) == AddRowText() && State.isEmpty()) {
        // Unlike the other lists, this one numbers a new entry by its row, so row 3 gives 3. The
        // label is also a real default here, because the name in column 0 is sent.
        StartAddRow(Grid, ARow, 2, cPGPrototypeServer + QString::number(ARow));
    } else if (ACol == 2 && IsEditingText(State)) {
        CommitEditor(Grid);
        const bool Add = State == cDFGAddDataFeed;
        const QString Name = Grid->Cells(0, ARow);
        const QString Address = Grid->Cells(1, ARow);
        // The entry being edited is left out, so that it is not compared with its own old values.
        // For a new entry the whole list is taken, as there is no old one to leave out.
        std::vector<Unit_QueryTypes::TPrototypeServer> Others;
        for (const Unit_QueryTypes::TPrototypeServer& S : FContext.Data()->PrototypeServers)
            if (Add || S.ID != ID)
                Others.push_back(S);
        const QString Problem = CheckPrototypeServer(Name, Address, Others);
        if (!Problem.isEmpty()) {
            // A refused entry is not kept open here: the notice gives the reason and the redraw
            // returns the list to what the client holds.
            FContext.ShowNotice(Problem, 0, true);
            FContext.RefreshGrid(sPrototypeServers);
            return;
        }
        if (!Add && ID < 0)
            return;
        // The row shows what was sent; the list follows the server's answer.
        SetPrototypeRowMode(false, cDFGEditDataFeed, cDFGDeleteDataFeed, ARow);
        FContext.SetControlEnabled(mcPrototypeServersGrid, false);
        if (Add)
            Link->Manager_AddPrototypeServer(
                Name, Address, ListChangeAnswer(mcPrototypeServersGrid, sPrototypeServers), mptMiddle, 1);
        else
            Link->Manager_EditPrototypeServer(
                ID, Name, Address, ListChangeAnswer(mcPrototypeServersGrid, sPrototypeServers), mptMiddle, 1);
    } else if (ACol == 2 && State == cDFGEditDataFeed) {
        // The mode and the captions are set before the editor opens, for the reason given at
        // StartRowEditing.
        SetPrototypeRowMode(true, cMSGApply, cDMCancel, ARow);
        Grid->ShowInplaceEdit(1, ARow);
    } else if (ACol == 3 && Second == cDFGDeleteDataFeed && ID >= 0) {
        AskDeletion(Grid->Cells(0, ARow), mcPrototypeServersGrid, sPrototypeServers,
                    [ID](TServerRequests& L, TRequestAnswerHandler Answer) {
                        L.Manager_DeletePrototypeServer(ID, Answer, mptMiddle, 1);
                    });
    } else if (ACol == 3 && Second == cDMCancel) {
        CancelRowEditing(Grid, sPrototypeServers);
    }
}

// Sets the mode of the whole grid but the captions of one row, so the two stay in step for the row
// that is being changed.
void TAdminServerPages::SetPrototypeRowMode(bool Editing, const QString& Col2Text, const QString& Col3Text,
                                            int ARow) {
    TStringGrid* Grid = PrototypeServersGrid();
    if (!Grid)
        return;
    SetEditingMode(Grid, Editing);
    Grid->SetCells(2, ARow, Col2Text);
    Grid->SetCells(3, ARow, Col3Text);
}

// Follows a change in the manager's rights: the grid is visible to a super manager alone, and for
// anyone else the hook is asked to leave the page. Row editing ends in both cases, so no
// half-typed row stays behind.
void TAdminServerPages::RedrawPrototypeServerGrid() {
    TStringGrid* Grid = PrototypeServersGrid();
    if (!Grid)
        return;
    const bool Super = FContext.IsSuperManager();
    Grid->setVisible(Super);
    SetEditingMode(Grid, false);
    if (!Super && FHooks.LeavePrototypeServersPage)
        FHooks.LeavePrototypeServersPage();
}
