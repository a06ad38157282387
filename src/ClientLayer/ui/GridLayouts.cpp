#include "ClientLayer/ui/GridLayouts.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/EnvirenmentSettings_V2.h"
#include "ClientLayer/LogUnit.h"
#include "ClientLayer/ui/CommonFunctions_Grid.h"
#include "ClientLayer/ui/GridServices.h"
#include "ClientLayer/ui/KelmFunctions_Grid.h"
#include "platform/grid/StringGrid.h"

#include <QAction>
#include <QHeaderView>
#include <QLayout>
#include <QSplitter>

#include <algorithm>
#include <optional>

namespace {

const QString sWidth = QStringLiteral("Width");
const QString sHeight = QStringLiteral("Height");
const QString sAutoSize = QStringLiteral("AutoSize");
const QString sCols = QStringLiteral("Cols");
const QString sColWidth = QStringLiteral("ColWidth");
const QString sVisible = QStringLiteral("Visible"); // true means hidden: both sides read it so

// Largest size a profile value may hold; larger ones are damage.
constexpr int MaxLayoutSize = 100000;

// A size from the profile, cut to Limit: an overlong caption once widened a column to the widget
// maximum, and that width must not come back at every start.
std::optional<int> SizeOption(const TOptionsSection& Section, const QString& Caption, int Limit) {
    const TOption* O = Section.FindOption(Caption);
    if (!O)
        return std::nullopt;
    bool Ok = false;
    const int V = O->Value().toString().trimmed().toInt(&Ok);
    return Ok && V >= 0 && V <= MaxLayoutSize ? std::optional(std::min(V, Limit)) : std::nullopt;
}

std::optional<bool> FlagOption(const TOptionsSection& Section, const QString& Caption) {
    const TOption* O = Section.FindOption(Caption);
    return O ? BooleanFromVariant(O->Value()) : std::nullopt;
}

// The form's own grids. The windows the form owns are its children too, but their grids are
// theirs: the main window's layouts once hid every column of an open deposit window, whose columns
// all shared one key.
QList<TStringGrid*> Grids(QWidget* Form) {
    QList<TStringGrid*> Result;
    if (!Form)
        return Result;
    for (TStringGrid* Grid : Form->findChildren<TStringGrid*>())
        if (!Grid->objectName().isEmpty() && Grid->window() == Form->window())
            Result << Grid;
    return Result;
}

bool IsSymbolGrid(TGridType GridType) {
    return GridType == sTrade || GridType == sSymbols || GridType == sAdminSymbols;
}

void AllowColumnSizing(TStringGrid* Grid, bool Allow) {
    Grid->horizontalHeader()->setSectionResizeMode(Allow ? QHeaderView::Interactive : QHeaderView::Fixed);
}

// Placeholder heads of columns that never got a caption.
void ClearTempHeader(TStringGrid* Grid, int ACol) {
    if (Grid->Cells(ACol, 0) == QStringLiteral("tempcolname") + QString::number(ACol))
        Grid->SetCells(ACol, 0, QString());
}

void LoadGridLayout(TStringGrid* Grid, const TOptionsSection& Layout) {
    const QString Name = Grid->objectName();
    const std::optional<int> Width = SizeOption(Layout, sWidth, MaxGridExtent),
                             Height = SizeOption(Layout, sHeight, MaxGridExtent);
    if (!Width || !Height) {
        LogError(QStringLiteral("Profile: the layout of grid \"%1\" has no valid size, skipped").arg(Name));
        return;
    }
    Grid->resize(*Width, *Height);

    const std::optional<bool> AutoSize = FlagOption(Layout, sAutoSize);
    if (QAction* Command = FindMenuItemByCaption(Grid->PopupMenu, CoAutoSize)) {
        if (AutoSize)
            Command->setChecked(*AutoSize);
        if (Command->isChecked())
            AllowColumnSizing(Grid, false);
    } else if (AutoSize) {
        GridServices().ColumnMenuAutoArrange = *AutoSize;
        if (*AutoSize)
            AllowColumnSizing(Grid, false);
    }

    const TOptionsSection* Cols = Layout.FindOptionsSection(sCols);
    if (!Cols)
        return;
    QList<const TOptionsSection*> Entries;
    for (int C = 0; C < Grid->AllColCount(); ++C) {
        const TOptionsSection* Entry = Cols->FindOptionsSection(QString::number(Grid->Objects(C, 0).toInt()));
        const std::optional<int> ColWidth = Entry ? SizeOption(*Entry, sColWidth, MaxColumnWidth) : std::nullopt;
        if (Entry && !ColWidth) {
            LogError(QStringLiteral("Profile: column %1 of grid \"%2\" has no valid width, skipped")
                         .arg(Entry->Caption(), Name));
            Entry = nullptr;
        }
        Entries << Entry;
        if (Entry) {
            Grid->UnHideColumn(C);
            Grid->setColumnWidth(C, *ColWidth);
        }
        ClearTempHeader(Grid, C);
    }

    const TGridType GridType = GridTypeByName(Grid);
    Grid->Tag = 0;
    for (int C = 0; C < Grid->AllColCount(); ++C) {
        if (Entries[C] && FlagOption(*Entries[C], sVisible).value_or(false)) {
            Grid->HideColumn(C);
            ++Grid->Tag;
        }
        if (IsSymbolGrid(GridType) && !IsColumnAllowed(GridType, OptionsOnlyColumnIndex(Grid->Cells(C, 0))) &&
            !Grid->IsHiddenColumn(C)) {
            Grid->HideColumn(C);
            ++Grid->Tag;
        }
        ClearTempHeader(Grid, C);
    }
}

} // namespace

void SaveGridLayouts(QWidget* Form, TOptionsSection& Section, bool WasOnlyOptions) {
    const bool OptionsOnly = WasOnlyOptions || GridServices().UseOnlyOptions;
    for (TStringGrid* Grid : Grids(Form)) {
        // What was saved for each column, so that a column the grid lacks now (an option column,
        // until the server says it uses options) keeps it.
        std::vector<std::pair<QString, std::vector<std::pair<QString, QVariant>>>> Saved;
        while (TOptionsSection* Old = Section.FindOptionsSection(Grid->objectName())) {
            if (const TOptionsSection* OldCols = Old->FindOptionsSection(sCols))
                for (int I = 0; I < OldCols->ChildCount(); ++I)
                    if (const auto* Entry = dynamic_cast<const TOptionsSection*>(OldCols->Child(I))) {
                        std::vector<std::pair<QString, QVariant>> Values;
                        for (int J = 0; J < Entry->ChildCount(); ++J)
                            if (const auto* Value = dynamic_cast<const TOption*>(Entry->Child(J)))
                                Values.emplace_back(Value->Caption(), Value->Value());
                        Saved.emplace_back(Entry->Caption(), std::move(Values));
                    }
            delete Old;
        }
        TOptionsSection* Layout = ReplaceSection(Section, Grid->objectName());
        Layout->AddOption(sWidth, std::min(Grid->width(), MaxGridExtent));
        // A grid never laid out (its page not shown this run, nothing loaded for it) has no height
        // of its own: 0 says so, and a split made of such heights is not given back.
        Layout->AddOption(sHeight,
                          Grid->testAttribute(Qt::WA_Resized) ? std::min(Grid->height(), MaxGridExtent) : 0);
        if (QAction* Command = FindMenuItemByCaption(Grid->PopupMenu, CoAutoSize))
            Layout->AddOption(sAutoSize, Command->isChecked());
        TOptionsSection* Cols = Layout->AddOptionsSection(sCols);
        const TGridType GridType = GridTypeByName(Grid);
        for (int C = 0; C < Grid->AllColCount(); ++C) {
            // Columns are keyed by id: a second column with the same id (or none yet) has no entry
            // of its own, and must not stop the rest of the profile from being written.
            const QString Key = QString::number(Grid->Objects(C, 0).toInt());
            if (Cols->FindOptionsSection(Key))
                continue;
            TOptionsSection* Column = Cols->AddOptionsSection(Key);
            Column->AddOption(sColWidth, std::min(Grid->columnWidth(C), MaxColumnWidth));
            // Only the columns hidden for options-only use answer from the remembered mask; the
            // user's own hidden columns keep their state.
            const int OptionsIndex = OptionsOnlyColumnIndex(Grid->Cells(C, 0));
            const bool Hidden = OptionsOnly && IsSymbolGrid(GridType) && OptionsIndex >= 0
                                    ? WasColumnHidden(GridType, OptionsIndex)
                                    : Grid->IsHiddenColumn(C);
            Column->AddOption(sVisible, Hidden);
        }
        for (const auto& [Key, Values] : Saved) {
            if (Cols->FindOptionsSection(Key))
                continue;
            TOptionsSection* Column = Cols->AddOptionsSection(Key);
            for (const auto& [Caption, Value] : Values)
                Column->AddOption(Caption, Value);
        }
    }
}

void LoadGridLayouts(QWidget* Form, const TOptionsSection* Section) {
    if (!Section)
        return;
    for (TStringGrid* Grid : Grids(Form))
        if (const TOptionsSection* Layout = Section->FindOptionsSection(Grid->objectName()))
            LoadGridLayout(Grid, *Layout);
}

void RestoreSplitterFromGridLayouts(QSplitter* Splitter, const TOptionsSection* Section) {
    if (!Splitter || !Section || Splitter->orientation() != Qt::Vertical)
        return;
    QList<int> Sizes;
    for (int I = 0; I < Splitter->count(); ++I) {
        QWidget* Pane = Splitter->widget(I);
        auto* Grid = qobject_cast<TStringGrid*>(Pane);
        if (!Grid) {
            const QList<TStringGrid*> Inner = Pane->findChildren<TStringGrid*>();
            if (Inner.size() == 1)
                Grid = Inner.front();
        }
        const TOptionsSection* Layout = Grid ? Section->FindOptionsSection(Grid->objectName()) : nullptr;
        const std::optional<int> Height = Layout ? SizeOption(*Layout, sHeight, MaxGridExtent) : std::nullopt;
        if (!Height || *Height <= 0)
            return;
        // What the pane shows beside its grid (a heading) takes what its layout asks for.
        int Beside = 0;
        if (Grid != Pane && Pane->layout())
            Beside = std::max(0, Pane->layout()->sizeHint().height() - Grid->sizeHint().height());
        Sizes << *Height + Beside;
    }
    Splitter->setSizes(Sizes);
}
