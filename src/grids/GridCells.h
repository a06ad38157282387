#pragma once

// The cell writer of the row-source grid fills (accounts, positions, coverage, reports, risk desk):
// a row is the vector of its cells by column index, and a column the grid lacks (index -1, or past
// the row) is skipped, so a fill writes every column it knows without asking first. Each fill keeps
// its own columns and rules. Main thread only.

#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/all_codes_Unit.h"
#include "platform/grid/StringGrid.h"

#include <QColor>
#include <QString>
#include <QVector>

struct TAccountRowContext;

namespace GridCells {

// The cell of column Index; none when the grid has no such column.
TGridCell* CellAt(QVector<TGridCell>& Cells, int Index);
// A plain text cell; none, and nothing written, when the grid has no such column.
TGridCell* Put(QVector<TGridCell>& Cells, int Index, const QString& Text,
               Qt::Alignment Alignment = Qt::AlignLeft);
// A type cell: its caption with its image before the text (-1: none).
TGridCell* PutWithImage(QVector<TGridCell>& Cells, int Index, const QString& Caption, int Image);
// A profit, right-aligned: money coloured by its sign with ColourBySign, black otherwise (points).
void PutProfit(QVector<TGridCell>& Cells, int Index, const QString& Text, double Value, bool ColourBySign);
// A cell the account search may mark: only with a search text and that field's switch on.
void PutSearched(QVector<TGridCell>& Cells, int Index, const QString& Text, const TAccountRowContext& Context,
                 bool Switch, bool AlwaysByWords, bool WholeWord);
// The row's colour in every column but the action columns Modify and Close (-1: none).
void ColourRow(QVector<TGridCell>& Cells, const QColor& Color, int Modify = -1, int Close = -1);

// "dd.mm.yyyy hh:nn:ss"; empty for a value that is no date.
QString DateTimeWithSeconds(TDateTime Value);
// The image of an option's direction in the type cell; -1 for none.
int OptionDirectionImage(TOptionDirection Direction);

} // namespace GridCells
