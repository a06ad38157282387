/*
 * Builds a modal dialog for a plug-in's name, module and two parameter grids, and reacts to clicks
 * in them. Showing the dialog puts a grey add marker into the last row of each grid, and
 * GridClickCell recognises that marker by its text and opens the list menu there. The choices made
 * in the dialog are not stored or sent; Save only shows a notice. ShowServerPluginForm is the
 * entry point and uses the global pointer to allow one dialog at a time.
 */
#include "admin/ServerPlugin.h"

#include "ClientLayer/Captions.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "platform/Desktop.h"
#include "platform/grid/StringGrid.h"
#include "platform/widgets/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Becomes null by itself when the dialog is deleted, which is what lets ShowServerPluginForm open
// the next one.
QPointer<TServerPluginForm> ServerPluginForm;

namespace {

const QColor cMarkerGrey(0x80, 0x80, 0x80);

// Both grids start alike with five columns and two rows. Row 0 acts as the heading, since clicks
// on it are ignored, which leaves row 1 as the first row for parameters.
TStringGrid* ParameterGrid(const QString& Name, QWidget* Parent) {
    auto* G = new TStringGrid(Parent);
    G->setObjectName(Name);
    G->SetColCount(5);
    G->SetRowCount(2);
    G->setMinimumHeight(160);
    return G;
}

} // namespace

// The same text is written into cells and compared with them later, so both uses must go through
// this method or the marker is no longer recognised.
QString TServerPluginForm::AddMarker() {
    return cDFGAddDataFeed + QStringLiteral("...");
}

TServerPluginForm::TServerPluginForm(QWidget* AOwner, IMainForm& Main, TFormShowType FormShowType)
    : QDialog(AOwner), FMain(Main), FFormShowType(FormShowType) {
    PlaceOnShow(this);
    setObjectName(QStringLiteral("ServerPluginForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Server Plugin"));
    setMinimumSize(657, 624);
    auto* Column = new QVBoxLayout(this);
    auto* Form = new QFormLayout;
    NameEdt = new QLineEdit(this);
    NameEdt->setObjectName(QStringLiteral("NameEdt"));
    ModuleNameCmb = new QComboBox(this);
    ModuleNameCmb->setObjectName(QStringLiteral("ModuleNameCmb"));
    BrowseUploadBtn = new QPushButton(QStringLiteral("Browse to upload"), this);
    BrowseUploadBtn->setObjectName(QStringLiteral("BrowseUploadBtn"));
    auto* ModuleRow = new QHBoxLayout;
    ModuleRow->addWidget(ModuleNameCmb, 1);
    ModuleRow->addWidget(BrowseUploadBtn);
    Form->addRow(QStringLiteral("Name:"), NameEdt);
    Form->addRow(QStringLiteral("Module:"), ModuleRow);
    Column->addLayout(Form);
    EnableChb = new QCheckBox(QStringLiteral("Enable"), this);
    EnableChb->setObjectName(QStringLiteral("EnableChb"));
    LoadAtServerStartupChb = new QCheckBox(QStringLiteral("Load at Server startup"), this);
    LoadAtServerStartupChb->setObjectName(QStringLiteral("LoadAtServerStartupChb"));
    for (QCheckBox* C : {EnableChb, LoadAtServerStartupChb}) {
        C->setChecked(true);
        Column->addWidget(C);
    }
    FirstGrd = ParameterGrid(QStringLiteral("FirstGrd"), this);
    SecondGrd = ParameterGrid(QStringLiteral("SecondGrd"), this);
    Column->addWidget(FirstGrd, 1);
    Column->addWidget(SecondGrd, 1);
    // One menu serves both grids; it is opened under whichever marker was clicked.
    ListParamsPopup = new QMenu(this);
    ListParamsPopup->setObjectName(QStringLiteral("ListParamsPopup"));
    for (const char* Item : {"Account Groups", "Accounts", "Symbol Groups"})
        ListParamsPopup->addAction(QLatin1String(Item));
    // Each grid gets a context menu of its own, owned by the grid. The click handler holds the
    // grid's pointer so that GridClickCell knows which one was meant; both are children of this
    // dialog.
    for (TStringGrid* Grid : {FirstGrd, SecondGrd}) {
        auto* Menu = new QMenu(Grid);
        Menu->setObjectName(QStringLiteral("ParameterMenuPopup"));
        Menu->addAction(QStringLiteral("Edit"));
        Menu->addAction(QStringLiteral("Delete"));
        Grid->PopupMenu = Menu;
        Grid->OnClickCell = [this, Grid](int ARow, int ACol) { GridClickCell(Grid, ARow, ACol); };
    }
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    SaveBtn = new QPushButton(QStringLiteral("Save"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    for (QPushButton* B : {SaveBtn, CancelBtn}) {
        B->setMinimumWidth(75);
        Buttons->addWidget(B);
    }
    Column->addLayout(Buttons);
    connect(BrowseUploadBtn, &QPushButton::clicked, this, [this] { BrowseUploadBtnClick(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { close(); });
    // A layout cannot be hidden, so the module row's two widgets are hidden one by one. The labels
    // were made by the form layout from plain strings and have no member, so labelForField looks
    // them up; it may return null, hence the test.
    if (FFormShowType == fstEdit) {
        // The plug-in is named already: the lists move up into the room of its name and module.
        for (QWidget* W : {static_cast<QWidget*>(NameEdt), static_cast<QWidget*>(ModuleNameCmb),
                           static_cast<QWidget*>(BrowseUploadBtn), Form->labelForField(NameEdt),
                           Form->labelForField(ModuleRow)})
            if (W)
                W->hide();
    }
}

// A spontaneous show comes from the window system, for instance on restoring a minimised window,
// and must not write the marker again. Otherwise the last row gets it: with two rows that is row
// 1.
void TServerPluginForm::showEvent(QShowEvent* Event) {
    if (!Event->spontaneous())
        for (TStringGrid* Grid : {FirstGrd, SecondGrd})
            PutAddMarker(Grid, Grid->RowCount() - 1);
    QDialog::showEvent(Event);
}

// Sets text, alignment and colour together, so a marker looks the same whether it came from the
// first show or from a click.
void TServerPluginForm::PutAddMarker(TStringGrid* Grid, int ARow) {
    Grid->SetCells(1, ARow, AddMarker());
    Grid->SetAlignments(1, ARow, Qt::AlignRight | Qt::AlignVCenter);
    Grid->SetFontColors(1, ARow, cMarkerGrey);
}

void TServerPluginForm::GridClickCell(TStringGrid* Grid, int ARow, int ACol) {
    if (ARow < 1)
        return;
    // The marker counts only in column 1, and only while the cell holds exactly that text.
    if (ACol == 1 && Grid->Cells(1, ARow) == AddMarker()) {
        Grid->SetOptions(0);
        Grid->SetFontColors(0, Grid->RowCount() - 1, Qt::black);
        const QRect Cell = Grid->CellRect(ACol, ARow);
        // The cell's rectangle is in viewport coordinates and the menu wants screen coordinates,
        // so the point is mapped; the menu opens just below the cell's left corner. The popup call
        // returns at once, and the code below runs while the menu is open.
        ListParamsPopup->popup(Grid->viewport()->mapToGlobal(Cell.bottomLeft() + QPoint(2, 2)));
    }
    // Column 1 is examined whichever column was clicked, so a click anywhere in a row without a
    // parameter puts the marker there. After the branch above the cell still holds the marker
    // text, so this test fails and the colours just set remain.
    if (Grid->Cells(1, ARow).isEmpty()) {
        Grid->SetFontColors(0, Grid->RowCount() - 1, cMarkerGrey);
        PutAddMarker(Grid, ARow);
    }
}

void TServerPluginForm::BrowseUploadBtnClick() {
    // The file is asked for as the original does; the console has no request to upload it.
    Desktop::OpenFileName(this, cPLGBrowseToUpload, QString(), QStringLiteral("*.dll"));
}

void TServerPluginForm::SaveBtnClick() {
    // Nothing can be sent: the manager is told rather than left thinking it was saved.
    FMain.ShowNotice(cPLGPluginsNotSaved, 3000, false);
}

// While a dialog is open, a second call does nothing, not even bring in the new name. The name and
// file are filled in before exec, because exec returns only after the dialog has closed. By then
// the dialog has been deleted, so nothing may touch it after that line.
void ShowServerPluginForm(QWidget* Owner, IMainForm& Main, TFormShowType FormShowType, const QString& PluginName,
                          const QString& PluginFile) {
    if (ServerPluginForm)
        return;
    ServerPluginForm = new TServerPluginForm(Owner, Main, FormShowType);
    ServerPluginForm->NameEdt->setText(PluginName);
    // An empty file name would otherwise add a blank entry to the list.
    if (!PluginFile.isEmpty())
        ServerPluginForm->ModuleNameCmb->addItem(PluginFile);
    ServerPluginForm->exec();
}
