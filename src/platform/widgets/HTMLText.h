#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QSize>
#include <QString>

class QPainter;

// The small markup the program's list captions use, parsed into runs and painted by us; no text
// ever reaches a rich-text engine. Understood: <b>...</b>, <font color="#RRGGBB">...</font>
// (quotes optional, "<font>" without colour allowed), <br>, and the entities &lt; &gt; &amp;
// &quot;. Tag names ignore letter case. Anything else, including unknown or broken tags, is shown
// as the characters it is made of. Text from the server or the manager is put into markup only
// through EscapeHTML, so it always shows as written.

struct THTMLRun {
    QString Text;
    bool Bold = false;
    QColor Color;           // invalid: the painter's default colour
    bool LineBreak = false; // a <br>: Text is empty
};

QList<THTMLRun> ParseHTML(const QString& Markup);
QString HTMLPlainText(const QString& Markup);
QString EscapeHTML(const QString& Plain);

// Size of the markup laid out on lines split at <br>, with Font (bold runs in its bold variant).
QSize MeasureHTML(const QString& Markup, const QFont& Font);
void PaintHTML(QPainter& Painter, const QPoint& TopLeft, const QString& Markup, const QFont& Font,
               const QColor& DefaultColor);
