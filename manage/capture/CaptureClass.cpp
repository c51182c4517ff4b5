// The screen-capture service.
#include "manage/capture/CaptureClass.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GSysUtils.h"
#include "libs/GCL/StringIds.h"
#include "libs/GCL/GTimer.h"
#include "libs/GUI/GuiContext.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/HotKeys.h"
#include "platform/vcl/Keyboard.h"
#include "ui/MainWindowServices.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Section name under which readSettings and writeSettings keep the format and the numbered folder
// keys, so both must use the same key names.
constexpr const char* kSection = "Capture";
// At most this many folders are read or written; reading stops at the first empty key, so a gap in
// the numbering ends the list there.
constexpr int kStoredFolders = 10;

// Passes each call straight to the pmwin32 helpers or the Win32 hot-key API; hot keys are
// registered against window_, so their WM_HOTKEY messages go to that window.
class SystemDesktop : public CaptureDesktop {
public:
    explicit SystemDesktop(HWND window) : window_(window) {}
    bool registerHotKey(int id, unsigned modifiers, unsigned virtualKey) override
    {
        return RegisterHotKey(window_, id, modifiers, virtualKey);
    }
    void unregisterHotKey(int id) override { UnregisterHotKey(window_, id); }
    bool foregroundWindow(pmwin32::ScreenRect& frame, pmwin32::ScreenRect& client) override
    {
        return pmwin32::foregroundWindowRects(frame, client);
    }
    GSize screenSize() override { return ::screenSize(); }
    bool copyScreen(const pmwin32::ScreenRect& rect, std::vector<std::uint32_t>& pixels) override
    {
        return pmwin32::copyScreenRect(rect, pixels);
    }
    // Writes into the caller's rows directly, without the temporary vector that the base version
    // fills first.
    bool copyScreenInto(const pmwin32::ScreenRect& rect, std::uint32_t* pixels, std::size_t stride) override
    {
        return pmwin32::copyScreenRect(rect, pixels, stride);
    }
    bool cursor(pmwin32::CursorImage& cursor) override { return pmwin32::currentCursorImage(cursor); }

private:
    HWND window_;
};

// Draws a premultiplied cursor pixel over a screen pixel; the result is always opaque. Example
// channel: alpha 128, cursor 100, screen 200 gives 100 + (200*127+127)/255 = 100 + 100 = 200.
std::uint32_t blendOver(std::uint32_t dst, std::uint32_t src)
{
    const std::uint32_t a = src >> 24;
    if (a == 255)
        return src;
    // Only a pixel that is fully transparent and black leaves dst untouched; alpha 0 with any
    // colour still goes through the loop and adds that colour.
    if (a == 0 && (src & 0x00FFFFFFu) == 0)
        return dst;
    // Alpha is fixed at 255, and each of the three colour channels is ORed in below.
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        // Premultiplied: the cursor's channel plus what shows through.
        const std::uint32_t c = ((src >> shift) & 0xFF) + (((dst >> shift) & 0xFF) * (255 - a) + 127) / 255;
        // A premultiplied channel plus the part that shows through can exceed 255 when a channel
        // is larger than alpha, so the sum is capped.
        out |= std::min<std::uint32_t>(c, 255) << shift;
    }
    return out;
}

} // namespace

CaptureDesktop::~CaptureDesktop() = default;

// Reads through copyScreen into a temporary, rejects a stride narrower than the width and a result
// whose size is not width*height, then copies row by row to the stride and forces alpha to 255. A
// negative width or height counts as zero.
bool CaptureDesktop::copyScreenInto(const pmwin32::ScreenRect& rect, std::uint32_t* pixels, std::size_t stride)
{
    std::vector<std::uint32_t> copy;
    const std::size_t width = std::size_t(std::max(rect.width(), 0));
    if (stride < width || !copyScreen(rect, copy) || copy.size() != width * std::size_t(std::max(rect.height(), 0)))
        return false;
    for (int y = 0; y < rect.height(); ++y) {
        const std::uint32_t* src = copy.data() + std::size_t(y) * width;
        std::uint32_t* dst = pixels + std::size_t(y) * stride;
        for (std::size_t x = 0; x < width; ++x)
            dst[x] = src[x] | 0xFF000000u;
    }
    return true;
}

std::unique_ptr<CaptureDesktop> systemCaptureDesktop(HWND window)
{
    return std::make_unique<SystemDesktop>(window);
}

// The pixel count is checked first, so a cursor whose pixels don't fill width x height is not
// drawn. Example: cursor at (100,50) with hot spot (5,5) over a buffer whose origin is (90,40)
// starts at left 5, top 5.
void drawCursorInto(std::uint32_t* pixels, int width, int height, GPoint origin, const pmwin32::CursorImage& cursor)
{
    if (cursor.pixels.size() != std::size_t(cursor.width) * std::size_t(cursor.height))
        return;
    const int left = cursor.x - cursor.hotX - origin.x;
    const int top = cursor.y - cursor.hotY - origin.y;
    // Starting at max(0, -top) and max(0, -left) skips cursor rows and columns above or left of
    // the buffer; the loop bounds stop at its bottom and right edges.
    for (int y = std::max(0, -top); y < cursor.height && top + y < height; ++y)
        for (int x = std::max(0, -left); x < cursor.width && left + x < width; ++x) {
            std::uint32_t& d = pixels[std::size_t(top + y) * std::size_t(width) + std::size_t(left + x)];
            d = blendOver(d, cursor.pixels[std::size_t(y) * std::size_t(cursor.width) + std::size_t(x)]);
        }
}

// arm sets the timer interval before every start, so the interval given here only applies until
// then.
CaptureClass::CaptureClass(std::unique_ptr<CaptureDesktop> desktop)
    : desktop_(std::move(desktop)),
      timer_(std::make_unique<GTimer>(new GFunctor1_void<CaptureClass, GTimer*>(this, &CaptureClass::onTimer), 10000))
{
    // Only the format and the folders come from the settings file; every other field keeps the
    // CaptureParams default, and nothing is armed until setParams.
    readSettings();
}

// Settings are written before the timer stops, so the format and folders of the last setParams are
// kept.
CaptureClass::~CaptureClass()
{
    writeSettings();
    (void)timer_->stop();
    // The hot key would otherwise keep posting to a window that no longer captures.
    if (hotKeyRegistered_)
        desktop_->unregisterHotKey(kHotKeyId);
}

void CaptureClass::readSettings()
{
    std::unique_ptr<GIniFile> ini(guiContext().openUserIni());
    if (!ini)
        return;
    // The stored number is clamped to 0..255 before the cast, so an edited settings file cannot
    // produce a value outside that range.
    params_.format = GImageFormat(std::clamp(ini->readInt(kSection, "Format", GFormat::JPG), 0, 255));
    for (int i = 0; i < kStoredFolders; ++i) {
        const GString folder = ini->readString(kSection, GString("DestDir") + GString(i), "");
        if (folder.isEmpty())
            break;
        // A stored folder that no longer exists is skipped, but reading goes on with the next key.
        if (directoryExists(folder))
            params_.folders.push_back(GFileName(folder));
    }
}

void CaptureClass::writeSettings() const
{
    std::unique_ptr<GIniFile> ini(guiContext().openUserIni());
    if (!ini)
        return;
    std::vector<GIniFile::Entry> entries;
    entries.push_back({kSection, "Format", GString(int(params_.format))});
    // Only the first kStoredFolders entries are written, and they are the most recent, since
    // GetParams puts the chosen folder in front.
    const int count = std::min<int>(int(params_.folders.size()), kStoredFolders);
    for (int i = 0; i < count; ++i)
        entries.push_back({kSection, GString("DestDir") + GString(i), params_.folders[std::size_t(i)]});
    (void)ini->writeStrings(entries);
}

void CaptureClass::getParams(CaptureParams& out) const
{
    out = params_;
}

bool CaptureClass::setParams(const CaptureParams& params)
{
    // Whatever was armed before goes first, hot key and timer alike: an earlier hot key must not
    // keep capturing under the new settings.
    disarm(true);
    params_ = params;
    // Both values are clamped to the ranges that the dialog's controls offer: 36 hot-key entries
    // and 1..1000 seconds.
    params_.hotkeyIndex = std::clamp(params_.hotkeyIndex, 0, kHotKeyCount - 1);
    params_.timerSeconds = std::clamp(params_.timerSeconds, 1, 1000);
    return arm();
}

void CaptureClass::stop()
{
    disarm(true);
}

// index / 12 picks the modifier and index % 12 counts down from F12. Example: 3 gives no modifier
// and F9, 12 gives Alt+F12, and 35 gives Ctrl+F1.
void CaptureClass::hotKeyOf(int index, unsigned& modifiers, unsigned& virtualKey)
{
    index = std::clamp(index, 0, kHotKeyCount - 1);
    static const unsigned kModifiers[3] = {0, MOD_ALT, MOD_CONTROL};
    modifiers = kModifiers[index / 12];
    virtualKey = VK_F1 + 11 - unsigned(index % 12);
}

// In timer mode hotKeyRegistered_ is left as disarm set it. In hot-key mode it records whether
// registration succeeded, which is also the result.
bool CaptureClass::arm()
{
    if (!params_.hotkeyMode) {
        timer_->setInterval(unsigned(params_.timerSeconds) * 1000u);
        return timer_->start();
    }
    unsigned modifiers = 0, key = 0;
    hotKeyOf(params_.hotkeyIndex, modifiers, key);
    // A key that another program holds stays silent, as on the system.
    hotKeyRegistered_ = desktop_->registerHotKey(kHotKeyId, modifiers, key);
    return hotKeyRegistered_;
}

// The timer always stops, so a timer capture fires once per arm. Called with false before each
// grab, it keeps the hot key only in hot-key mode with repeat on; force always releases it.
void CaptureClass::disarm(bool force)
{
    (void)timer_->stop();
    // A hot key with repeat stays until capture mode ends.
    if (hotKeyRegistered_ && (force || !params_.repeat || !params_.hotkeyMode)) {
        desktop_->unregisterHotKey(kHotKeyId);
        hotKeyRegistered_ = false;
    }
}

bool CaptureClass::timerRunning() const
{
    return timer_->isRunning();
}

void CaptureClass::onHotKey()
{
    captureNow();
}

void CaptureClass::onTimer(GTimer*)
{
    captureNow();
}

// Only an active-window grab that found no window is reported; any other null result, such as a
// failed copy, ends silently in deliver.
void CaptureClass::captureNow()
{
    PM::Picture* picture = grab();
    if (!picture && foundNoWindow_) {
        // The user waited for a capture: an empty result without a word would look like one.
        if (const MainWindowServices& services = mainWindowServices(); services.showCaptureFailure)
            services.showCaptureFailure(LoadRStrG(StrId::kCaptureNoWindow));
        return;
    }
    deliver(picture);
}

PM::Picture* CaptureClass::grab()
{
    // Disarming comes before the grab, so a one-shot trigger is used up even when the grab fails.
    disarm(false);
    foundNoWindow_ = false;
    pmwin32::ScreenRect frame, client;
    // Area 0 uses the screen size from (0,0); 1 uses the window frame and 2 its client area. Any
    // other value gives null without setting foundNoWindow_.
    switch (params_.area) {
    case 0: {
        const GSize size = desktop_->screenSize();
        return grabRect({0, 0, size.width, size.height});
    }
    case 1:
    case 2:
        if (!desktop_->foregroundWindow(frame, client)) {
            foundNoWindow_ = true;
            return nullptr;
        }
        return grabRect(params_.area == 1 ? frame : client);
    default:
        return nullptr;
    }
}

// The cursor is read before the screen copy. withCursor is false when cursor capture is off or the
// cursor can't be read, and the capture then goes on without it.
PM::Picture* CaptureClass::grabRect(const pmwin32::ScreenRect& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return nullptr;
    pmwin32::CursorImage cursor;
    const bool withCursor = params_.includeCursor && desktop_->cursor(cursor);
    try {
        // The screen is copied straight into the picture's rows and the cursor drawn over it there:
        // the copy is opaque, so drawing over it gives what drawing before making it opaque gave.
        auto picture = std::make_unique<PM::Picture>(GSize(rect.width(), rect.height()));
        PixMapARGB32* map = picture->background()->pixMap();
        // The width is passed as the stride from row(0), so the pixel map's rows are written as
        // one block of width*height words. On failure the unique_ptr frees the picture.
        if (!desktop_->copyScreenInto(rect, map->row(0), std::size_t(rect.width())))
            return nullptr;
        if (withCursor)
            drawCursorInto(map->row(0), rect.width(), rect.height(), GPoint(rect.left, rect.top), cursor);
        return picture.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The picture is deleted here in save mode and when no show handler is set. Otherwise it is passed
// to showCapturedPicture along with !repeat.
void CaptureClass::deliver(PM::Picture* picture)
{
    if (!picture)
        return;
    MainWindowServices& services = mainWindowServices();
    if (params_.saveToFile) {
        // Save mode without a folder drops the capture.
        if (!params_.folders.empty() && services.saveCapturedPicture)
            services.saveCapturedPicture(picture, params_.format, params_.folders.front());
        delete picture;
        return;
    }
    if (services.showCapturedPicture)
        services.showCapturedPicture(picture, !params_.repeat);
    else
        delete picture;
}
