#pragma once

// What the risk desk tests read back from a totals text.

#include <QMap>
#include <QRegularExpression>
#include <QString>

// The figures of a totals text by caption ("Profit" -> "12.34", "Wins $/%" -> "5.00 / 40.00"); a
// figure lacking an amount maps to the empty text. The pieces stand four blanks apart, and a piece
// without a value ends in its ": ", so the blanks after a caption's colon are read as a run.
inline QMap<QString, QString> RiskDeskTotalsFigures(const QString& Text) {
    static const QRegularExpression Gap(QStringLiteral(" {4,}"));
    QMap<QString, QString> Figures;
    for (const QString& Piece : Text.split(Gap, Qt::SkipEmptyParts)) {
        const qsizetype At = Piece.indexOf(QStringLiteral(": "));
        if (At >= 0)
            Figures[Piece.left(At)] = Piece.mid(At + 2);
        else if (Piece.endsWith(QLatin1Char(':')))
            Figures[Piece.chopped(1)] = QString();
        else
            Figures[Piece] = QString();
    }
    return Figures;
}
