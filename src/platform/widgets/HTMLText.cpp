/*
 * Reads a small tag markup into a flat list of styled text runs, and flattens, measures or paints
 * markup from that list. ParseHTML is the only reader: the other consumers parse afresh and walk
 * its runs, so no parsed result is kept between calls. Measuring and painting take the same fonts,
 * advances and line height, so they agree on the layout. EscapeHTML goes the other way, and its
 * result parses back to the text it was given.
 */
#include "platform/widgets/HTMLText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace {

struct TStyle {
    bool Bold = false;
    QColor Color;
};

// Extends the last run when bold and colour match, so an empty bold pair between "a" and "c" still
// gives the single run "ac". A line break run is never extended.
void AppendText(QList<THTMLRun>& Runs, const TStyle& Style, const QString& Text) {
    if (Text.isEmpty())
        return;
    if (!Runs.isEmpty() && !Runs.last().LineBreak && Runs.last().Bold == Style.Bold &&
        Runs.last().Color == Style.Color) {
        Runs.last().Text += Text;
        return;
    }
    Runs.append(THTMLRun{Text, Style.Bold, Style.Color, false});
}

// The entity at Pos ("&lt;" ...), or an empty text when none is there.
QString EntityAt(const QString& Markup, qsizetype Pos, qsizetype& Length) {
    static const std::pair<const char*, const char*> Entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}};
    for (const auto& [Name, Value] : Entities) {
        const QString Key = QString::fromLatin1(Name);
        if (Markup.mid(Pos, Key.size()).compare(Key, Qt::CaseInsensitive) == 0) {
            // Set only on a match: the caller tells an entity from a lone & by a Length above 0.
            Length = Key.size();
            return QString::fromLatin1(Value);
        }
    }
    return {};
}

} // namespace

// Pending gathers characters, and the top of Stack is the style they will get. An opening tag
// pushes a changed copy, so nested styles add up and a closing tag brings back the outer one.
QList<THTMLRun> ParseHTML(const QString& Markup) {
    static const QRegularExpression FontTag(
        QString::fromLatin1("^<font(?:\\s+color\\s*=\\s*\"?(#[0-9A-Fa-f]{6})\"?)?\\s*>"),
        QRegularExpression::CaseInsensitiveOption);
    QList<THTMLRun> Runs;
    QList<TStyle> Stack{TStyle{}};
    QString Pending;
    auto Flush = [&] {
        AppendText(Runs, Stack.last(), Pending);
        Pending.clear();
    };
    qsizetype Pos = 0;
    while (Pos < Markup.size()) {
        const QChar C = Markup.at(Pos);
        if (C == u'&') {
            qsizetype Length = 0;
            const QString Value = EntityAt(Markup, Pos, Length);
            if (Length > 0) {
                Pending += Value;
                // Skipping the whole entity keeps its result from being decoded again: "&amp;lt;"
                // shows as "&lt;".
                Pos += Length;
                continue;
            }
        } else if (C == u'<') {
            const QString Rest = Markup.mid(Pos, 64);
            auto Starts = [&](const char* Tag) {
                return Rest.startsWith(QLatin1String(Tag), Qt::CaseInsensitive);
            };
            if (Starts("<b>")) {
                // Flush before the push: the text gathered so far belongs to the style still on
                // top.
                Flush();
                TStyle Style = Stack.last();
                Style.Bold = true;
                Stack.append(Style);
                Pos += 3;
                continue;
            }
            if (Starts("</b>") || Starts("</font>")) {
                Flush();
                // Either closing tag drops the innermost style, whichever tag opened it. The base
                // style stays, so Stack.last() is always valid and a surplus closing tag has no
                // effect.
                if (Stack.size() > 1)
                    Stack.removeLast();
                Pos += Starts("</b>") ? 4 : 7;
                continue;
            }
            if (Starts("<br>") || Starts("<br/>")) {
                Flush();
                Runs.append(THTMLRun{QString(), false, QColor(), true});
                Pos += Starts("<br>") ? 4 : 5;
                continue;
            }
            const QRegularExpressionMatch Match = FontTag.match(Rest);
            if (Match.hasMatch()) {
                Flush();
                TStyle Style = Stack.last();
                if (!Match.captured(1).isEmpty())
                    Style.Color = QColor(Match.captured(1));
                // Pushed even without a colour, so that the closing tag has its own entry to drop.
                Stack.append(Style);
                Pos += Match.capturedLength(0);
                continue;
            }
        }
        Pending += C;
        ++Pos;
    }
    Flush();
    return Runs;
}

QString HTMLPlainText(const QString& Markup) {
    QString Plain;
    for (const THTMLRun& Run : ParseHTML(Markup))
        Plain += Run.LineBreak ? QStringLiteral("\n") : Run.Text;
    return Plain;
}

// Works in one pass over the input, so the & of an inserted entity is not escaped again.
QString EscapeHTML(const QString& Plain) {
    QString Escaped;
    Escaped.reserve(Plain.size());
    for (const QChar C : Plain) {
        if (C == u'&')
            Escaped += QStringLiteral("&amp;");
        else if (C == u'<')
            Escaped += QStringLiteral("&lt;");
        else if (C == u'>')
            Escaped += QStringLiteral("&gt;");
        else if (C == u'"')
            Escaped += QStringLiteral("&quot;");
        else
            Escaped += C;
    }
    return Escaped;
}

namespace {

QFont RunFont(const QFont& Base, const THTMLRun& Run) {
    QFont Font = Base;
    if (Run.Bold)
        Font.setBold(true);
    return Font;
}

} // namespace

QSize MeasureHTML(const QString& Markup, const QFont& Font) {
    const int LineHeight = QFontMetrics(Font).height();
    // Lines starts at 1: empty markup is 0 wide and one line high, and a trailing break adds a
    // line.
    int Width = 0, Line = 0, Lines = 1;
    for (const THTMLRun& Run : ParseHTML(Markup)) {
        if (Run.LineBreak) {
            ++Lines;
            Line = 0;
            continue;
        }
        Line += QFontMetrics(RunFont(Font, Run)).horizontalAdvance(Run.Text);
        Width = std::max(Width, Line);
    }
    return QSize(Width, Lines * LineHeight);
}

void PaintHTML(QPainter& Painter, const QPoint& TopLeft, const QString& Markup, const QFont& Font,
               const QColor& DefaultColor) {
    const int LineHeight = QFontMetrics(Font).height();
    const int Ascent = QFontMetrics(Font).ascent();
    QPoint At = TopLeft;
    Painter.save();
    for (const THTMLRun& Run : ParseHTML(Markup)) {
        if (Run.LineBreak) {
            At = QPoint(TopLeft.x(), At.y() + LineHeight);
            continue;
        }
        const QFont Used = RunFont(Font, Run);
        Painter.setFont(Used);
        Painter.setPen(Run.Color.isValid() ? Run.Color : DefaultColor);
        // drawText takes the baseline, while At is the top of the line.
        Painter.drawText(At + QPoint(0, Ascent), Run.Text);
        At.rx() += QFontMetrics(Used).horizontalAdvance(Run.Text);
    }
    Painter.restore();
}
