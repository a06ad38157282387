/*
 * Builds the named panels, grids and tool strips that give the pages one look; Parent owns each
 * widget.
 */
#include "main/pages/PageWidgets.h"

#include "main/parts/WrapRowLayout.h"
#include "platform/grid/StringGrid.h"

#include <QHeaderView>
#include <QPalette>

namespace PageWidgets {

namespace {

const QColor cToolPanel(0xF2, 0xF4, 0xF7);

} // namespace

QWidget* NamedWidget(const QString& Name, QWidget* Parent) {
    auto* W = new QWidget(Parent);
    W->setObjectName(Name);
    return W;
}

TStringGrid* NamedGrid(const QString& Name, QWidget* Parent) {
    auto* G = new TStringGrid(Parent);
    G->setObjectName(Name);
    G->setFrameShape(QFrame::NoFrame);
    // The single row is the head, so the grid starts without data rows.
    G->SetRowCount(1);
    G->SetColCount(1);
    G->horizontalHeader()->setStretchLastSection(true);
    return G;
}

QWidget* ToolStrip(const QString& Name, QWidget* Parent) {
    auto* P = NamedWidget(Name, Parent);
    // A plain child widget does not paint its palette's Window colour without this.
    P->setAutoFillBackground(true);
    QPalette Pal = P->palette();
    Pal.setColor(QPalette::Window, cToolPanel);
    P->setPalette(Pal);
    // A minimum, not a fixed height, so wrapped rows can make the strip taller.
    P->setMinimumHeight(40);
    auto* L = new TWrapRowLayout(P);
    L->setContentsMargins(8, 4, 8, 4);
    L->setSpacing(8);
    return P;
}

} // namespace PageWidgets
