#include "platform/vcl/EditRoom.h"

#include "platform/vcl/StdCtrls.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

// The margin the line edit keeps between its contents rectangle and the text on either side.
constexpr int kLineEditTextMargin = 2;

// The text room of the line edit were it width pixels wide, as its style lays it out.
int textRoomAt(const QLineEdit& edit, int width)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect.setWidth(width);
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    const QMargins text = edit.textMargins();
    return contents.width() - text.left() - text.right() - 2 * kLineEditTextMargin;
}

} // namespace

int EditTextRoom(const TCustomEdit& edit)
{
    return textRoomAt(*edit.LineEdit(), edit.LineEdit()->width());
}

int EditTextWidth(const TCustomEdit& edit, const std::string& text)
{
    return QFontMetrics(edit.LineEdit()->font()).horizontalAdvance(QString::fromStdString(text));
}

int EditWidthFor(const TCustomEdit& edit, const std::string& text)
{
    // The line edit scrolls a text that does not fit with the caret after it and room for the
    // font's bearings; beyond that the field needs its frame and margins, whatever its width.
    const QFontMetrics metrics(edit.LineEdit()->font());
    const int bearings = std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing());
    // Measured at a width the frame and margins fit in, whatever the field's size is now.
    constexpr int kProbe = 200;
    const int border = kProbe - textRoomAt(*edit.LineEdit(), kProbe);
    return EditTextWidth(edit, text) + 1 + bearings + std::max(border, 2 * kLineEditTextMargin);
}

std::string EditWidestNumber(const TCustomEdit& edit, int max)
{
    const QFontMetrics metrics(edit.LineEdit()->font());
    char widest = '0';
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(QChar(widest)))
            widest = digit;
    return std::string(std::to_string(std::max(max, 0)).size(), widest);
}
