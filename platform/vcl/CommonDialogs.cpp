// Font and colour dialogs over QFontDialog and QColorDialog; the beep over QApplication.
#include "platform/vcl/CommonDialogs.h"

#include "platform/vcl/Controls.h"
#include "platform/win32/QtApplication.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QFontDialog>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// One hook per hook type, made on first use and never deleted, so the setters below and the dialog
// functions share it and it survives static destruction. An empty std::function tests false, so
// the real dialog runs.
template <class Hook>
Hook& hookOf()
{
    static auto* h = new Hook;
    return *h;
}

// Maps an owner handle to its control's Qt widget. A handle that is 0 or not registered gives
// nullptr, and the dialog then opens without a parent.
QWidget* ownerWidget(HWND owner)
{
    TWinControl* c = FindControl(owner);
    return c ? c->Widget() : nullptr;
}

QColor toQColor(COLORREF c)
{
    // Only the three channels are carried across. A COLORREF goes to an opaque QColor, and
    // toColorRef below ignores alpha, so an opaque colour survives the round trip exactly.
    return QColor(int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c)));
}

COLORREF toColorRef(const QColor& c)
{
    return RGB(unsigned(c.red()), unsigned(c.green()), unsigned(c.blue()));
}

} // namespace

bool ChooseFont(CHOOSEFONT* request)
{
    // The checks run in order: a null request or LOGFONT fails first, then a hook answers (even in
    // a headless run), and only then is a user asked.
    if (!request || !request->lpLogFont)
        return false;
    if (auto& hook = hookOf<pmvcl::ChooseFontHook>())
        return hook(*request);
    if (!userCanAnswer())
        return false;
    LOGFONT& lf = *request->lpLogFont;
    QFont initial;
    if (request->Flags & CF_INITTOLOGFONTSTRUCT) {
        // The face name may fill all 32 bytes with no terminator, so strnlen bounds the read to
        // the buffer.
        initial.setFamily(QString::fromUtf8(lf.lfFaceName, int(strnlen(lf.lfFaceName, sizeof lf.lfFaceName))));
        // A zero height keeps Qt's default size. std::abs reads a positive cell height as a pixel
        // size too, so 12 and -12 both give 12 pixels.
        if (lf.lfHeight != 0)
            initial.setPixelSize(std::abs(lf.lfHeight));
        // 600 and heavier count as bold and 400 or 500 as normal. On return the weight is reduced
        // to only 700 or 400.
        initial.setBold(lf.lfWeight >= 600);
        initial.setItalic(lf.lfItalic != 0);
        initial.setUnderline(lf.lfUnderline != 0);
        initial.setStrikeOut(lf.lfStrikeOut != 0);
    }
    QFont chosen;
    if (request->Flags & CF_EFFECTS) {
        // The font dialog with a colour swatch below it: a click picks the text colour.
        QDialog box(ownerWidget(request->hwndOwner));
        // A throwaway QFontDialog lends its title, so the composite box carries the same title as
        // the plain dialog.
        box.setWindowTitle(QFontDialog().windowTitle());
        auto* fonts = new QFontDialog(initial, &box);
        // Qt::Widget embeds the font dialog as a child of the box rather than a window of its own.
        // NoButtons leaves OK and Cancel to the outer button box.
        fonts->setWindowFlags(Qt::Widget);
        fonts->setOption(QFontDialog::NoButtons);
        auto* swatch = new QPushButton(&box);
        swatch->setFixedSize(48, 22);
        QColor colour = toQColor(request->rgbColors);
        // paint captures colour by reference, so the repaint after a pick shows the new colour.
        // Both lambdas only run while box, a stack object, is in exec.
        auto paint = [swatch, &colour] {
            QPixmap p(40, 14);
            p.fill(colour);
            swatch->setIcon(QIcon(p));
            swatch->setIconSize(p.size());
        };
        paint();
        QObject::connect(swatch, &QPushButton::clicked, &box, [&] {
            const QColor picked = QColorDialog::getColor(colour, &box);
            // A cancelled colour dialog gives an invalid QColor, which leaves the text colour as
            // it was.
            if (picked.isValid()) {
                colour = picked;
                paint();
            }
        });
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
        auto* row = new QHBoxLayout;
        row->addWidget(swatch);
        row->addStretch();
        row->addWidget(buttons);
        auto* layout = new QVBoxLayout(&box);
        layout->addWidget(fonts);
        layout->addLayout(row);
        // Cancelling returns before anything in the request has been written, so lpLogFont and
        // rgbColors keep their values.
        if (box.exec() != QDialog::Accepted)
            return false;
        chosen = fonts->currentFont();
        request->rgbColors = toColorRef(colour);
    } else {
        bool ok = false;
        // Without CF_EFFECTS, rgbColors is never touched.
        chosen = QFontDialog::getFont(&ok, initial, ownerWidget(request->hwndOwner));
        if (!ok)
            return false;
    }
    // Heights at 96 dots per inch, as the rest of the layer measures fonts.
    const double points = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : chosen.pixelSize() * 72.0 / 96.0;
    // Worked example: a pixel size of 16 with no point size gives 16*72/96 = 12 points, so
    // lfHeight = -16 and iPointSize = 120. A 10.5 pt font gives lfHeight -14 and iPointSize 105.
    lf.lfHeight = -int(std::lround(points * 96.0 / 72.0));
    lf.lfWeight = chosen.bold() ? 700 : 400;
    lf.lfItalic = chosen.italic();
    lf.lfUnderline = chosen.underline();
    lf.lfStrikeOut = chosen.strikeOut();
    const QByteArray face = chosen.family().toUtf8();
    // The buffer is cleared and at most 31 bytes are copied, so the last byte stays a terminator.
    // A longer UTF-8 family name is cut at 31 bytes.
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::memcpy(lf.lfFaceName, face.constData(), std::min<std::size_t>(face.size(), sizeof lf.lfFaceName - 1));
    request->iPointSize = int(std::lround(points * 10));
    request->nFontType = SCREEN_FONTTYPE;
    return true;
}

bool ChooseColor(CHOOSECOLOR* request)
{
    // The order of steps is the same as in ChooseFont: null check, then the hook, then whether a
    // user can answer.
    if (!request)
        return false;
    if (auto& hook = hookOf<pmvcl::ChooseColorHook>())
        return hook(*request);
    if (!userCanAnswer())
        return false;
    // QColorDialog's custom colours are shared by the whole process. The 16 slots are loaded from
    // the request before the dialog and read back after it, even on cancel, so lpCustColors must
    // hold 16 entries.
    if (request->lpCustColors)
        for (int i = 0; i < 16; ++i)
            QColorDialog::setCustomColor(i, toQColor(request->lpCustColors[i]));
    // Without CC_RGBINIT the dialog starts on white. CC_FULLOPEN is not read.
    const QColor start = (request->Flags & CC_RGBINIT) ? toQColor(request->rgbResult) : QColor(Qt::white);
    const QColor chosen = QColorDialog::getColor(start, ownerWidget(request->hwndOwner));
    if (request->lpCustColors)
        for (int i = 0; i < 16; ++i)
            request->lpCustColors[i] = toColorRef(QColorDialog::customColor(i));
    // A cancel leaves rgbResult as it was, although the custom colours have already been written
    // back.
    if (!chosen.isValid())
        return false;
    request->rgbResult = toColorRef(chosen);
    return true;
}

bool MessageBeep(unsigned type)
{
    // A hook receives the type and the answer is true. The real beep ignores the type.
    if (auto& hook = hookOf<pmvcl::MessageBeepHook>()) {
        hook(type);
        return true;
    }
    // The check fails when there is no application object or only a QCoreApplication, and then
    // there is no beep and the answer is false.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    QApplication::beep();
    return true;
}

namespace pmvcl {

ChooseFontHook setChooseFontHook(ChooseFontHook hook)
{
    // std::exchange installs the new hook and hands back the old one, so a test can restore it
    // later. Passing an empty hook brings the real dialog back.
    return std::exchange(hookOf<ChooseFontHook>(), std::move(hook));
}

ChooseColorHook setChooseColorHook(ChooseColorHook hook)
{
    return std::exchange(hookOf<ChooseColorHook>(), std::move(hook));
}

MessageBeepHook setMessageBeepHook(MessageBeepHook hook)
{
    return std::exchange(hookOf<MessageBeepHook>(), std::move(hook));
}

} // namespace pmvcl
