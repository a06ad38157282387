/*
 * Builds a widget of labelled filter lists on a single grid layout, which is what lines the
 * columns up across rows. Each pair takes three layout columns: label, list and a gap. The widgets
 * belong to the block, while the caller's vector only refers to them.
 */
#include "main/pages/FilterBlock.h"

#include "main/parts/FilterComboBox.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>

#include <algorithm>

QWidget* CreateFilterBlock(QWidget* Parent, const char* Name, const QVector<TFilterPair>& Pairs, int Columns,
                           int RangeWidth, QVector<TFilterComboBox*>& Combos) {
    auto* Block = new QWidget(Parent);
    Block->setObjectName(QLatin1String(Name));
    auto* Grid = new QGridLayout(Block);
    Grid->setContentsMargins(0, 0, 8, 0);
    Grid->setHorizontalSpacing(4);
    Grid->setVerticalSpacing(4);
    Combos.clear();
    for (int I = 0; I < Pairs.size(); ++I) {
        const TFilterPair& P = Pairs[I];
        auto* Label = new QLabel(P.Caption, Block);
        Label->setObjectName(QLatin1String(P.Label));
        Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* Combo = new TFilterComboBox(Block);
        Combo->setObjectName(QLatin1String(P.ComboName));
        int Width = P.Width;
        // The widest date of a year, twice.
        if (RangeWidth != 0 && Width == RangeWidth) {
            const QString Day = QLocale().toString(QDate(2025, 9, 28), QLocale::ShortFormat);
            Width = std::max(Width,
                             Combo->fontMetrics().horizontalAdvance(Day + QStringLiteral(" - ") + Day) + 36);
        }
        Combo->setFixedWidth(Width);
        Combo->setMaxVisibleItems(20);
        Label->setBuddy(Combo);
        Combos.append(Combo);
        // Columns must be above zero. With Columns 3, pair 4 lands in row 1 as pair 1: label in
        // column 3, list in column 4, gap in column 5.
        const int GridRow = I / Columns, Pair = I % Columns;
        Grid->addWidget(Label, GridRow, Pair * 3);
        Grid->addWidget(Combo, GridRow, Pair * 3 + 1, Qt::AlignLeft);
        // Air between a list and the next pair's label.
        if (Pair + 1 < Columns)
            Grid->setColumnMinimumWidth(Pair * 3 + 2, 6);
    }
    return Block;
}
