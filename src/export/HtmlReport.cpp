/*
 * Turns a table copied from a grid into a complete HTML page. HtmlTableLines walks the rows and
 * builds the output lines, taking each cell's content from HtmlCellText, which passes every piece
 * of text through HtmlEscape. Those lines travel in THtmlPage::Table to HtmlDocument, which sets
 * them between the head, the style block and the title block and encodes the result. HtmlDocument
 * escapes the page's own texts but takes the table lines as finished markup, so they must be
 * escaped before they get there.
 */
#include "export/HtmlReport.h"

#include "ClientLayer/Captions.h"

namespace {

// Right wins over centre when both bits are set; a value with neither, such as vertical flags
// alone, gives left.
QString AlignWord(Qt::Alignment A) {
    if (A & Qt::AlignRight)
        return QStringLiteral("right");
    if (A & Qt::AlignHCenter)
        return QStringLiteral("center");
    return QStringLiteral("left");
}

// A vertical gradient in the forms the browsers know, after a plain colour.
QString Gradient(const QString& Plain, const QString& From, const QString& To) {
    // The SVG goes out as base64, since its quotes, angle brackets and # would otherwise need
    // escaping inside the url.
    const QByteArray Svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100%\" height=\"100%\" "
                       "viewBox=\"0 0 1 1\" preserveAspectRatio=\"none\"><linearGradient id=\"g\" "
                       "x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\"><stop offset=\"0%\" stop-color=\"%1\"/>"
                       "<stop offset=\"100%\" stop-color=\"%2\"/></linearGradient><rect x=\"0\" y=\"0\" "
                       "width=\"1\" height=\"1\" fill=\"url(#g)\"/></svg>")
            .arg(From, To)
            .toUtf8();
    // A browser drops a declaration it cannot parse and keeps the last one it can, so the list
    // runs from the plain colour to the standard linear-gradient; at the end, the plain colour
    // would win everywhere. One arg call fills all the places in a single pass, so nothing inside
    // a value is taken for a place.
    return QStringLiteral("background:%1;background:url(data:image/svg+xml;base64,%2);"
                          "background:-moz-linear-gradient(top,%3 0%,%4 100%);"
                          "background:-webkit-gradient(linear,left top,left bottom,color-stop(0%,%3),"
                          "color-stop(100%,%4));"
                          "background:-webkit-linear-gradient(top,%3 0%,%4 100%);"
                          "background:-o-linear-gradient(top,%3 0%,%4 100%);"
                          "background:-ms-linear-gradient(top,%3 0%,%4 100%);"
                          "background:linear-gradient(to bottom,%3 0%,%4 100%);"
                          "filter:progid:DXImageTransform.Microsoft.gradient(startColorstr='%3',"
                          "endColorstr='%4',GradientType=0);")
        .arg(Plain, QString::fromLatin1(Svg.toBase64()), From, To);
}

} // namespace

QString HtmlEscape(const QString& Text) {
    QString S;
    S.reserve(Text.size());
    // Each source character is looked at once and the output is not scanned again, so the
    // ampersand of an entity made here is not escaped a second time.
    for (QChar C : Text)
        switch (C.unicode()) {
        case '&':
            S += QStringLiteral("&amp;");
            break;
        case '<':
            S += QStringLiteral("&lt;");
            break;
        case '>':
            S += QStringLiteral("&gt;");
            break;
        case '"':
            S += QStringLiteral("&quot;");
            break;
        // The numeric form, because HTML 4.01 defines no named entity for the apostrophe.
        case '\'':
            S += QStringLiteral("&#39;");
            break;
        case '\r':
        case '\n':
            S += QStringLiteral("<br>");
            break;
        default:
            S += C;
        }
    return S;
}

QString HtmlCellText(const TExportCell& Cell) {
    QString S;
    // Everything before At has been written. At only grows and stays within 0..Size, which keeps
    // the bounds of the clamp calls below in order.
    int At = 0;
    const int Size = int(Cell.Text.size());
    // The runs in text order, each inside the text, none overlapping the one before.
    QVector<THighlight> Runs = Cell.Highlights;
    std::sort(Runs.begin(), Runs.end(),
              [](const THighlight& A, const THighlight& B) { return A.Start < B.Start; });
    for (const THighlight& H : Runs) {
        // A run that starts inside the previous one loses the part already written. With ten
        // characters and runs 2+4 and 4+4, the first covers 2..6 and leaves At at 6; the second
        // starts at clamp(4, 6, 10) = 6 and ends at 8. A run beyond the text, or of no length,
        // ends where it starts and is skipped.
        const int Start = std::clamp(H.Start, At, Size);
        const int End = std::clamp(H.Start + H.Length, Start, Size);
        if (End == Start)
            continue;
        // Pieces are cut from the raw text and escaped afterwards: highlight positions count raw
        // characters, and escaping makes the text longer.
        S += HtmlEscape(Cell.Text.mid(At, Start - At));
        QString Run = HtmlEscape(Cell.Text.mid(Start, End - Start));
        if (H.Bold)
            Run = QStringLiteral("<b>") + Run + QStringLiteral("</b>");
        if (H.Color.isValid())
            Run = QStringLiteral("<font color=\"%1\">").arg(H.Color.name().toUpper()) + Run +
                  QStringLiteral("</font>");
        S += Run;
        At = End;
    }
    S += HtmlEscape(Cell.Text.mid(At));
    return S;
}

QStringList HtmlTableLines(const TExportTable& Table) {
    QStringList L{QStringLiteral("<div class=\"body\"><table>")};
    for (int I = 0; I < Table.Rows.size(); ++I) {
        const TExportRow& Row = Table.Rows[I];
        // The row's own class replaces the odd/even rule. Without one, rows 1, 3, 5 become active
        // and the header, row 0, stays plain.
        if (!Row.HtmlClass.isEmpty())
            L << QStringLiteral("<tr class=\"%1\">").arg(HtmlEscape(Row.HtmlClass));
        else
            L << (I % 2 ? QStringLiteral("<tr class=\"active\">") : QStringLiteral("<tr>"));
        const QString Tag = I == 0 ? QStringLiteral("th") : QStringLiteral("td");
        for (const TExportCell& Cell : Row.Cells) {
            // The colspan of the merged cell to the left already takes this column; a cell written
            // here would push the rest of the row to the right.
            if (Cell.Covered)
                continue;
            // Only a merged cell states its alignment; the others take it from the style sheet.
            // The text goes in with the last arg call, because a later one would replace a
            // sequence such as %1 inside it.
            if (Cell.Merged)
                L << QStringLiteral("<%1 colspan=\"%2\" style=\"text-align: %3\">%4</%1>")
                         .arg(Tag)
                         .arg(Cell.Span)
                         .arg(AlignWord(Cell.Alignment), HtmlCellText(Cell));
            else
                L << QStringLiteral("<%1>%2</%1>").arg(Tag, HtmlCellText(Cell));
        }
        L << QStringLiteral("</tr>");
    }
    L << QStringLiteral("</table></div>");
    return L;
}

// The class names tie this block to the markup: active comes from HtmlTableLines, table-block and
// head from HtmlDocument. The row rules for active, hover and profit have equal weight, so their
// order decides: the hover gradient covers the active colour, and a profit row keeps its own
// background under the mouse.
QString HtmlStyleLine() {
    return QStringLiteral("\t<style type=\"text/css\"> @charset \"utf-8\";"
                          "*{margin:0;padding:0;}"
                          "html,body{width:100%;height:100%;}"
                          "body{font:75%/1 Arial,sans-serif;background:#fff;color:#000;overflow-y:scroll;"
                          "min-width:960px;}"
                          "ol,ul{list-style:none;}"
                          "blockquote,q{quotes:none;}"
                          "blockquote:before,blockquote:after,q:before,q:after{content:'';content:none;}"
                          "table{border-collapse:collapse;border-spacing:0;}"
                          "a{cursor:pointer;text-decoration:none;color:#ad2121;}"
                          "a:hover{text-decoration:underline;}"
                          "img,tbody{border:0;}"
                          "input[type='submit']::-moz-focus-inner{padding:0;border:0;}"
                          "div,span,a,i,b,u,ul,ol,dl{word-wrap:break-word;}"
                          "textarea{overflow-y:auto;}"
                          "h1,h2{color:#333;text-align:center;}"
                          "h1{padding:29px 0 23px;font-size:30px;}"
                          "h2{font-size:22px;}"
                          ".left{float:left;}"
                          ".right{float:right;}"
                          ".wrapper{width:960px;margin:0 auto;}"
                          ".table-block{padding-bottom:18px;}"
                          ".table-block .head{height:32px;line-height:32px;font-size:14px;}"
                          ".table-block .head label{color:#898989;}"
                          ".table-block table{width:100%;word-wrap:normal;}"
                          ".table-block td,.table-block th{padding:5px;}"
                          ".table-block td{border:1px solid #c0c0c0;}"
                          ".table-block tr.active td{background:#ffffe1;}"
                          ".table-block tr:hover td{") +
           Gradient(QStringLiteral("rgb(254,239,187)"), QStringLiteral("#feefbb"),
                    QStringLiteral("#fce6a4")) +
           QStringLiteral("}"
                          ".table-block tr.profit td{background:#ffd669;font-weight:700;}"
                          ".table-block th{border:1px solid #aca899;font-weight:400;color:#51514f;"
                          "text-align:left;") +
           Gradient(QStringLiteral("rgb(254,254,246)"), QStringLiteral("#fefef6"),
                    QStringLiteral("#f1ece0")) +
           QStringLiteral("}"
                          ".info-block .cols-block{overflow:hidden;padding:20px 0 10px 25px;}"
                          ".info-block .col{float:left;line-height:20px;width:33%;}"
                          ".info-block .col li span{display:inline-block;vertical-align:top;}"
                          ".info-block .col label{display:inline-block;vertical-align:top;padding-right:7px;"
                          "color:#898989;width:137px;text-align:right;}"
                          ".total-block{border-top:1px solid #c0c0c0;padding-top:12px;overflow:hidden;"
                          "padding-bottom:12px;}"
                          ".total-block label{color:#000000;}"
                          "</style>");
}

QByteArray HtmlDocument(const THtmlPage& Page) {
    QStringList L;
    L << QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                        "\"http://www.w3.org/TR/html4/loose.dtd\">")
      << QStringLiteral("<html><head><title>");
    if (!Page.Title.isEmpty())
        L << HtmlEscape(Page.Title);
    L << QStringLiteral("</title><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />")
      << QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"css/style.css\"/>")
      << HtmlStyleLine() << QStringLiteral("</head><body><div class=\"wrapper\"><div class=\"table-block\">")
      << QStringLiteral("<h1></h1>")
      << QStringLiteral("<h2>") + HtmlEscape(Page.Heading) + QStringLiteral("</h2>")
      << QStringLiteral("<div class=\"head\">")
      << QStringLiteral("<div class=\"left\"><label>") + HtmlEscape(cOSAccount) +
             QStringLiteral(":</label>") + HtmlEscape(Page.Account) + QStringLiteral("</div>")
      << QStringLiteral("<div class=\"right\">") + HtmlEscape(Page.Right) + QStringLiteral("</div></div>");
    // Goes in unescaped while the wrapper and table-block elements are still open; the next line
    // closes both.
    L << Page.Table;
    L << QStringLiteral("</div>") << QStringLiteral("</div></body></html>");
    return QByteArrayLiteral("\xEF\xBB\xBF") + L.join(QStringLiteral("\r\n")).toUtf8() +
           QByteArrayLiteral("\r\n");
}
