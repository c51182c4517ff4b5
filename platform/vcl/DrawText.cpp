// Text in a rectangle with alignment, word breaks and an ellipsis, and the focus rectangle.
#include "platform/vcl/Graphics.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <cstring>

namespace {

// The lines the text breaks into within width: at blanks, and inside a word too wide alone.
QStringList breakLines(const QString& text, const QFontMetrics& fm, int width, bool breakWords)
{
    // Lines are filled greedily: a word joins the current line when the joined text still fits in
    // width, or when the line is empty. The empty-line case means a word wider than width starts a
    // line of its own rather than leaving an empty line before it.
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '))) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (fm.horizontalAdvance(candidate) <= width || line.isEmpty()) {
            line = candidate;
        } else {
            lines << line;
            line = word;
        }
        // With breakWords, an overlong line is cut at the longest prefix that fits. n never goes
        // below 1, so each pass removes at least one character and the loop ends. A single
        // character is never split, even when it is wider than width.
        while (breakWords && line.size() > 1 && fm.horizontalAdvance(line) > width) {
            int n = line.size() - 1;
            while (n > 1 && fm.horizontalAdvance(line.left(n)) > width)
                --n;
            lines << line.left(n);
            line = line.mid(n);
        }
    }
    // The last line is always appended, so empty text still gives one empty line.
    lines << line;
    return lines;
}

} // namespace

int DrawText(HDC dc, const char* text, int len, TRect* r, unsigned format)
{
    if (!dc || !text || !r)
        return 0;
    // A negative len means text ends at its zero byte.
    const QString s = QString::fromUtf8(text, len < 0 ? static_cast<int>(std::strlen(text)) : len);
    QPainter p;
    // If the device context cannot start a painter, nothing is drawn and 0 is returned.
    if (!dc->BeginPainter(p))
        return 0;
    p.setFont(toQFont(*dc->Font));
    const COLORREF c = ColorToRGB(dc->Font->Color);
    p.setPen(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    const QFontMetrics fm(p.font());
    // Width is kept at least 1, so breaking and eliding never work with a zero or negative width
    // from an empty rectangle.
    const int width = std::max(1, r->Width());
    QStringList lines = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE)
                            ? breakLines(s, fm, width, format & DT_EDITCONTROL)
                            : QStringList{s};
    const int lineHeight = fm.height();
    // At least one line is always kept. For example, a height of 40 with 15-pixel lines fits 2.
    const int fit = std::max(1, r->Height() / lineHeight);
    if (lines.size() > fit) {
        QString rest = lines.mid(fit - 1).join(QLatin1Char(' '));
        lines = lines.mid(0, fit - 1);
        lines << rest;
    }
    // Only lines wider than width are elided, and only when DT_END_ELLIPSIS is set.
    for (QString& line : lines)
        if ((format & DT_END_ELLIPSIS) && fm.horizontalAdvance(line) > width)
            line = fm.elidedText(line, Qt::ElideRight, width);
    int y = r->Top;
    // Vertical centring applies to single-line text only. A height of 40 and a line height of 15
    // put y at Top + 12.
    if ((format & DT_VCENTER) && (format & DT_SINGLELINE))
        y = r->Top + (r->Height() - lineHeight) / 2;
    const int flags = (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // IntersectClip keeps any clip the painter already has and adds r to it, so no line draws
    // outside either.
    p.setClipRect(QRect(r->Left, r->Top, r->Width(), r->Height()), Qt::IntersectClip);
    int drawn = 0;
    for (const QString& line : lines) {
        p.drawText(QRect(r->Left, y, r->Width(), lineHeight), flags | Qt::AlignTop, line);
        y += lineHeight;
        drawn += lineHeight;
    }
    p.end();
    dc->Changed();
    // The result is the height of all lines laid out (line count times line height), including any
    // that the clip hides.
    return drawn;
}

// Draws a dotted black outline just inside r: the right and bottom edges use Right - 1 and Bottom
// - 1, and the fifth point closes the loop. The pen's style and colour are put back afterwards;
// its width is not changed.
bool DrawFocusRect(HDC dc, const TRect* r)
{
    if (!dc || !r || r->IsEmpty())
        return false;
    const TPenStyle style = dc->Pen->Style;
    const TColor color = dc->Pen->Color;
    dc->Pen->Style = psDot;
    dc->Pen->Color = clBlack;
    const TPoint pts[5] = {{r->Left, r->Top}, {r->Right - 1, r->Top}, {r->Right - 1, r->Bottom - 1}, {r->Left, r->Bottom - 1}, {r->Left, r->Top}};
    dc->Polyline(pts, 5);
    dc->Pen->Style = style;
    dc->Pen->Color = color;
    return true;
}
