#pragma once

// The block of filter lists on the tool strip of an account, report or coverage page: label and
// list pairs in rows whose labels and lists line up. Main thread only.

#include <QString>
#include <QVector>

class QWidget;
class TFilterComboBox;

struct TFilterPair {
    const char* Label; // the label's object name
    QString Caption;   // its text
    const char* ComboName;
    int Width;
};

// The block named Name under Parent with the pairs in rows of Columns pairs; Combos gets the lists
// in the order of the pairs. A list of width RangeWidth (when not 0) widens to show a range of two
// dates in the user's short format.
QWidget* CreateFilterBlock(QWidget* Parent, const char* Name, const QVector<TFilterPair>& Pairs, int Columns,
                           int RangeWidth, QVector<TFilterComboBox*>& Combos);

// Widths that show the longest item of each kind: a group's description, a chosen date range, the
// amount choices, and the short Yes/No and Demo/Live lists.
constexpr int cFilterGroupWidth = 196, cFilterPeriodWidth = 170, cFilterAmountWidth = 96, cFilterShortWidth = 64;
