// Scanning through TWAIN with memory transfers.
#include "manage/scan/PImport.h"

#include "libs/GCL/GPathChoice.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/picture/PictureServices.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/ThreadMessages.h"
#include "platform/win32/PackedDib.h"
#include "platform/win32/SystemFacts.h"
#include "ui/MainWindowServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int kUnnamed = 50105;   // "Unnamed"
constexpr std::size_t kHeader = 40;
// The largest strip buffer asked for, whatever the source prefers.
constexpr std::uint32_t kMaxStrip = 16u << 20;

// Writes the value least significant byte first, as the bitmap header expects; for example,
// 0x00000028 becomes the bytes 28 00 00 00.
void put32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// The whole part plus the fraction in 65536ths; for example, Whole 300 and Frac 32768 give 300.5.
double fix32ToFloat(TW_FIX32 v)
{
    return double(v.Whole) + double(v.Frac) / 65536.0;
}

// Copies pixels of three bytes with the first and third swapped (red first to blue first): five
// pixels at a time as one byte shuffle, the rest one by one.
[[gnu::always_inline]] inline void swapRedBlueRun(const unsigned char* __restrict from, unsigned char* __restrict to,
                                                  std::size_t pixels)
{
    using Bytes16 = unsigned char __attribute__((vector_size(16)));
    // Each step of the loop covers five pixels (fifteen bytes). So with 11 pixels the steps run at
    // x = 0 and x = 5, and pixel 10 is left to the tail loop.
    std::size_t x = 0;
    // Sixteen bytes are read and written, the last one the next pixel's first, which the next
    // step or the loop below writes again; so a sixth pixel must follow.
    for (; x + 6 <= pixels; x += 5) {
        Bytes16 v;
        std::memcpy(&v, from + 3 * x, 16);
        // Indexes 2,1,0 through 14,13,12 reverse the bytes of each of the five pixels. Index 15
        // passes the sixth pixel's first byte through unswapped, and the next step or the tail
        // then overwrites it.
        v = __builtin_shufflevector(v, v, 2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
        std::memcpy(to + 3 * x, &v, 16);
    }
    // The tail loop swaps whatever pixels the five-pixel steps left, including the sixth pixel
    // whose first byte the last step wrote unswapped.
    for (; x < pixels; ++x) {
        to[3 * x] = from[3 * x + 2];
        to[3 * x + 1] = from[3 * x + 1];
        to[3 * x + 2] = from[3 * x];
    }
}

// The same body compiled for AVX2, so the shuffle may use wider instructions. It is reached only
// when gcpuHasAvx2 reports support.
__attribute__((target("avx2"))) void swapRedBlueAvx2(const unsigned char* from, unsigned char* to, std::size_t pixels)
{
    swapRedBlueRun(from, to, pixels);
}

void swapRedBlueBaseline(const unsigned char* from, unsigned char* to, std::size_t pixels)
{
    swapRedBlueRun(from, to, pixels);
}

// Chosen by a test at run time rather than by the loader (an ifunc), whose chooser would run
// before a sanitizer's runtime is ready.
void swapRedBlue(const unsigned char* from, unsigned char* to, std::size_t pixels)
{
    (gcpuHasAvx2() ? swapRedBlueAvx2 : swapRedBlueBaseline)(from, to, pixels);
}

// The wait cursor for a scope.
struct WaitCursor {
    // shown records whether the cursor was pushed, so the destructor pops only a cursor this
    // object pushed.
    WaitCursor() : shown(pmwin32::pushWaitCursor()) {}
    ~WaitCursor()
    {
        if (shown)
            pmwin32::popWaitCursor();
    }
    bool shown;
};

} // namespace

// A null entry falls back to DSM_Entry, so every call to the manager goes through entry_.
PImport::PImport(HWND mainWindow, std::function<void()> onScanFinished, Entry entry)
    : window_(mainWindow), onScanFinished_(std::move(onScanFinished)), entry_(entry ? entry : &DSM_Entry)
{
    // The application identity sent with every call: version, protocol 1.7 and the control and
    // image groups.
    appId_.Version.MajorNum = 0;
    appId_.Version.MinorNum = 7;
    appId_.Version.Language = TWLG_USA;
    appId_.Version.Country = TWCY_USA;
    appId_.ProtocolMajor = 1;
    appId_.ProtocolMinor = 7;
    appId_.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strcpy(appId_.Manufacturer, "TALVEN");
}

PImport::~PImport()
{
    shutdown();
}

// Every call names appId_ as the origin; destination is null for calls to the manager itself and
// the source for calls to it.
TW_UINT16 PImport::callDsm(TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 message, void* data)
{
    return entry_(&appId_, destination, group, dat, message, data);
}

bool PImport::openSourceManager()
{
    // Opening is idempotent; a manager already open counts as success without a second
    // MSG_OPENDSM.
    if (dsmOpen_)
        return true;
    HWND parent = window_;
    dsmOpen_ = callDsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) == TWRC_SUCCESS;
    if (!dsmOpen_)
        errorBox(LoadRStrG(StrId::kScanningUnavailable));
    return dsmOpen_;
}

void PImport::closeSourceManager()
{
    // The manager is closed only when no source is open, so callers can try to close it after any
    // close of the source.
    if (!dsmOpen_ || dsOpen_)
        return;
    HWND parent = window_;
    if (callDsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent) == TWRC_SUCCESS) {
        dsmOpen_ = false;
        // Clearing the source id after the manager closes means a later openSource talks to the
        // source the manager picks.
        sourceId_.Id = 0;
    }
}

bool PImport::selectSource()
{
    if (!openSourceManager())
        return false;
    // The default source is fetched first so the selection dialog can start from it. Its result is
    // ignored because the user's choice decides.
    TW_IDENTITY chosen{};
    (void)callDsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &chosen);
    const TW_UINT16 rc = callDsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen);
    // A cancelled selection is neither success nor failure: the previous source is kept and no
    // message is shown.
    if (rc == TWRC_SUCCESS)
        sourceId_ = chosen;
    else if (rc == TWRC_FAILURE)
        errorBox(LoadRStrG(StrId::kNoScanner));
    closeSourceManager();
    // Returns true whenever the manager could be opened, whether the user chose, cancelled or hit
    // an error.
    return true;
}

bool PImport::openSource()
{
    if (dsOpen_)
        return true;
    // A source can only be opened inside an open manager; this never opens the manager itself.
    if (!dsmOpen_)
        return false;
    dsOpen_ = callDsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &sourceId_) == TWRC_SUCCESS;
    return dsOpen_;
}

bool PImport::closeSource()
{
    if (!dsOpen_) {
        // A close request handled while the source was being disabled has closed it already.
        if (const auto& print = mainWindowServices().printToConsole)
            print("Cannot Close Source, Source Not Open, Sequence Error");
        return false;
    }
    // An enabled source must be disabled before it can close, so this returns false and leaves it
    // open.
    if (dsEnabled_)
        return false;
    if (callDsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &sourceId_) != TWRC_SUCCESS)
        return false;
    dsOpen_ = false;
    sourceId_.Id = 0;
    std::memset(sourceId_.ProductName, 0, sizeof sourceId_.ProductName);
    // onScanFinished_ runs on each successful close, including a close from shutdown.
    if (onScanFinished_)
        onScanFinished_();
    return true;
}

bool PImport::setMemoryTransfer()
{
    // The capability travels in a movable global block holding one TW_ONEVALUE. The block is freed
    // right after MSG_SET, whatever the result.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(TW_ONEVALUE));
    if (!block)
        return false;
    auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(block));
    one->ItemType = TWTY_UINT16;
    one->Item = TWSX_MEMORY;
    GlobalUnlock(block);
    TW_CAPABILITY cap{ICAP_XFERMECH, TWON_ONEVALUE, block};
    const bool set = callDsm(&sourceId_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap) == TWRC_SUCCESS;
    GlobalFree(block);
    return set;
}

bool PImport::enableSource(bool showUI)
{
    ui_.ShowUI = showUI ? 1 : 0;
    // A non-modal interface: the scan then proceeds through window messages passed to
    // processMessage.
    ui_.ModalUI = 0;
    ui_.hParent = reinterpret_cast<TW_HANDLE>(std::uintptr_t(window_));
    dsEnabled_ = callDsm(&sourceId_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui_) == TWRC_SUCCESS;
    return dsEnabled_;
}

bool PImport::disableSource()
{
    if (!dsEnabled_)
        return false;
    ui_.ShowUI = 1;
    ui_.hParent = reinterpret_cast<TW_HANDLE>(std::uintptr_t(window_));
    if (callDsm(&sourceId_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui_) != TWRC_SUCCESS)
        return false;
    dsEnabled_ = false;
    return true;
}

bool PImport::acquire()
{
    // A closed source has its identity and the application id cleared before the manager is opened
    // again.
    if (!dsOpen_) {
        // The manager opens the source the user chose last.
        sourceId_.Id = 0;
        std::memset(sourceId_.ProductName, 0, sizeof sourceId_.ProductName);
        appId_.Id = 0;
    }
    return startScan(true, 1);
}

// Steps run in order: manager, source, memory transfer, enable. Each failure undoes what was
// opened. When the manager or source cannot open, onScanFinished_ is called here. Later failures
// rely on closeSource to call it.
bool PImport::startScan(bool showUI, int pending)
{
    if (!window_)
        return false;
    pending_ = 0;
    if (!openSourceManager()) {
        if (onScanFinished_)
            onScanFinished_();
        return false;
    }
    if (!openSource()) {
        errorBox(LoadRStrG(StrId::kNoScanner));
        closeSourceManager();
        if (onScanFinished_)
            onScanFinished_();
        return false;
    }
    if (!setMemoryTransfer()) {
        if (closeSource())
            closeSourceManager();
        return false;
    }
    // A source already enabled keeps pending_ at 0, so a transfer-ready message is then ignored.
    if (!dsEnabled_) {
        if (!enableSource(showUI)) {
            if (closeSource())
                closeSourceManager();
            pending_ = 0;
            return false;
        }
        pending_ = pending;
    }
    return true;
}

void PImport::processMessage(unsigned message, WPARAM wParam, LPARAM lParam)
{
    // Messages are handed to the source only while both the manager and a source are open.
    if (!dsmOpen_ || !dsOpen_)
        return;
    struct {
        HWND window;
        unsigned message;
        WPARAM wParam;
        LPARAM lParam;
    } msg{window_, message, wParam, lParam};
    // The window message is wrapped with the main window handle and passed to the source. The
    // source's reply comes back in event.TWMessage.
    TW_EVENT event{&msg, MSG_NULL};
    (void)callDsm(&sourceId_, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    switch (event.TWMessage) {
    case MSG_XFERREADY:
        if (pending_)
            onTransferReady();
        break;
    case MSG_CLOSEDSREQ:
    case MSG_CLOSEDSOK:
        // Each step of closing runs only when the step before it succeeded, so a failed disable
        // leaves source and manager open.
        if (disableSource() && closeSource())
            closeSourceManager();
        break;
    default:
        break;
    }
}

void PImport::onTransferReady()
{
    transferImages();
    // A transfer that ended the scan has closed the manager, so no transfer is counted as still
    // pending.
    if (pending_ && !dsmOpen_)
        pending_ = 0;
}

void PImport::endScan()
{
    // When disabling fails, nothing else changes and the scan stays active.
    if (!disableSource())
        return;
    pending_ = 0;
    if (closeSource())
        closeSourceManager();
}

bool PImport::getOneValue(TW_UINT16 capability, TW_UINT32& value)
{
    // TWON_DONTCARE16 lets the source choose the container. Only a one-value container big enough
    // to hold TW_ONEVALUE is read.
    TW_CAPABILITY cap{capability, TWON_DONTCARE16, nullptr};
    if (callDsm(&sourceId_, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap) != TWRC_SUCCESS)
        return false;
    auto* block = static_cast<HGLOBAL>(cap.hContainer);
    bool read = false;
    if (block && cap.ConType == TWON_ONEVALUE && GlobalSize(block) >= sizeof(TW_ONEVALUE)) {
        const auto* one = static_cast<const TW_ONEVALUE*>(GlobalLock(block));
        // Only the low 16 bits of the item are kept, which holds the unit, flavor and similar
        // 16-bit values this file asks for.
        value = TW_UINT16(one->Item);
        GlobalUnlock(block);
        read = true;
    }
    // The container is freed whether or not it could be read, since the source allocated it for
    // this call.
    GlobalFree(block);
    return read;
}

void PImport::transferImages()
{
    WaitCursor wait;
    // pending starts at 1 only to enter the loop; transferOne replaces it with the source's count
    // after each picture.
    int pending = 1;
    while (pending != 0 && dsOpen_) {
        bool stop = false;
        HGLOBAL block = transferOne(pending, stop);
        if (stop)
            break;
        // After the last picture the scan is ended. That closes the source, so dsOpen_ turns false
        // and the loop ends once this block is sent.
        if (pending == 0)
            endScan();
        // Returns once the picture is open; a failed transfer says so with no block.
        if (window_)
            SendMessage(window_, kImageMessage, WPARAM(block), 0);
        else
            GlobalFree(block);
    }
}

// Fills one global block with a 40-byte bitmap info header, the colour table and the rows
// top-down. It returns the block only if every row arrived, else null. pending receives the
// transfers left.
HGLOBAL PImport::transferOne(int& pending, bool& stop)
{
    TW_IMAGEINFO info{};
    if (callDsm(&sourceId_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) {
        stop = true;
        return nullptr;
    }
    HGLOBAL block = nullptr;
    bool complete = false;
    // Everything the source says about the picture is checked before memory is sized from it.
    const std::int64_t width = info.ImageWidth, length = info.ImageLength, bits = info.BitsPerPixel;
    const bool bitsKnown = bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
    // Rows are padded to whole 32-bit words. For example, width 1001 at 24 bits gives (24024 + 31)
    // / 32 * 4 = 3004 bytes, one byte of padding.
    const std::int64_t rowBytes = bitsKnown && width > 0 ? (bits * width + 31) / 32 * 4 : 0;
    TW_SETUPMEMXFER setup{};
    // Bounding length by kMaxImageBytes / rowBytes keeps rowBytes * length within kMaxImageBytes
    // before anything is allocated.
    if (rowBytes > 0 && length > 0 && width <= 0x7FFFFF && length <= kMaxImageBytes / rowBytes &&
        callDsm(&sourceId_, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) == TWRC_SUCCESS) {
        // The colour table.
        std::vector<std::uint32_t> colors;   // 0x00RRGGBB
        bool tableOk = true;
        if (info.PixelType == TWPT_BW) {
            TW_UINT32 flavor = 0;
            // TWAIN's chocolate flavor means a 0 pixel is black. A failed query is treated the
            // same, so 0 is black unless the source reports another flavor.
            const bool vanilla = getOneValue(ICAP_PIXELFLAVOR, flavor) && flavor != TWPF_CHOCOLATE;
            colors = vanilla ? std::vector<std::uint32_t>{0xFFFFFF, 0x000000} : std::vector<std::uint32_t>{0x000000, 0xFFFFFF};
        } else if (info.PixelType == TWPT_GRAY) {
            // A grey ramp: index 128 becomes 0x808080.
            for (std::uint32_t i = 0; i < 256; ++i)
                colors.push_back(i * 0x010101u);
        } else if (info.PixelType != TWPT_RGB) {
            TW_PALETTE8 palette{};
            if (callDsm(&sourceId_, DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette) == TWRC_SUCCESS) {
                // A palette claiming more than 256 colours leaves tableOk false, so no block is
                // allocated and the transfer is just ended.
                tableOk = palette.NumColors <= 256;
                for (int i = 0; tableOk && i < palette.NumColors; ++i) {
                    const TW_ELEMENT8& e = palette.Colors[i];
                    colors.push_back(std::uint32_t(e.Channel1) << 16 | std::uint32_t(e.Channel2) << 8 | e.Channel3);
                }
            } else {
                // Without a palette the indexes are shown as greys rather than all black.
                const int count = bits <= 8 ? 1 << bits : 256;
                for (int i = 0; i < count; ++i)
                    colors.push_back(std::uint32_t(i * 255 / std::max(1, count - 1)) * 0x010101u);
            }
        }
        const std::int64_t imageBytes = rowBytes * length;
        // Pixels start after the header and four bytes per colour; a grey table gives 40 + 1024 =
        // 1064.
        const std::size_t bitsAt = kHeader + colors.size() * 4;
        if (tableOk)
            block = GlobalAlloc(GMEM_MOVEABLE, bitsAt + std::size_t(imageBytes));
        if (block) {
            auto* p = static_cast<unsigned char*>(GlobalLock(block));
            put32(p, kHeader);
            put32(p + 4, std::uint32_t(width));
            // Top row first, as the strips come.
            put32(p + 8, std::uint32_t(-std::int32_t(length)));
            p[12] = 1;
            p[14] = std::uint8_t(bits);
            put32(p + 20, std::uint32_t(imageBytes));
            TW_UINT32 units = 0;
            // Unit 0 is inches and 1 centimetres. 300 dots per inch give 300 * 100 / 2.54 ≈ 11811
            // pixels per metre.
            if (getOneValue(ICAP_UNITS, units) && (units == 0 || units == 1)) {
                const double perMetre = units == 0 ? 100.0 / 2.54 : 100.0;
                const double x = fix32ToFloat(info.XResolution) * perMetre, y = fix32ToFloat(info.YResolution) * perMetre;
                put32(p + 24, x > 0 && x < 1e9 ? std::uint32_t(std::lround(x)) : 0);
                put32(p + 28, y > 0 && y < 1e9 ? std::uint32_t(std::lround(y)) : 0);
            }
            put32(p + 32, std::uint32_t(colors.size()));
            for (std::size_t i = 0; i < colors.size(); ++i)
                put32(p + kHeader + 4 * i, colors[i]);

            // The strips: each asks for at most the room left, and rows are copied by the
            // source's own row length.
            unsigned char* rowsAt = p + bitsAt;
            // The strip holds at least one row and at most kMaxStrip, unless one row is larger.
            // For example, Preferred 0, MaxBufSize 64 MiB and rowBytes 3004 give 16 MiB.
            const std::uint32_t preferred = std::clamp<std::uint32_t>(setup.Preferred ? setup.Preferred : setup.MaxBufSize,
                                                                      std::uint32_t(rowBytes), std::max(kMaxStrip, std::uint32_t(rowBytes)));
            std::vector<unsigned char> strip;
            try {
                strip.resize(preferred);
            } catch (const std::bad_alloc&) {
                strip.clear();
            }
            std::int64_t rowsDone = 0;
            // Until the source reports its own row length, the padded length stands in for it.
            std::int64_t sourceRow = rowBytes;
            const bool rgb = info.PixelType == TWPT_RGB && bits == 24;
            while (!strip.empty() && rowsDone < length) {
                TW_IMAGEMEMXFER xfer{};
                xfer.Compression = 0xFFFF;
                xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
                xfer.Memory.Length =
                    std::uint32_t(std::min<std::int64_t>(std::int64_t(strip.size()), (length - rowsDone) * std::max(rowBytes, sourceRow)));
                xfer.Memory.TheMem = strip.data();
                const TW_UINT16 rc = callDsm(&sourceId_, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
                if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE)
                    break;
                // A zero row length would divide by zero below; a count beyond the buffer cannot
                // be trusted.
                if (xfer.BytesPerRow == 0 || xfer.BytesWritten > xfer.Memory.Length)
                    break;
                sourceRow = xfer.BytesPerRow;
                const std::int64_t rows = std::min<std::int64_t>({std::int64_t(xfer.Rows), std::int64_t(xfer.BytesWritten) / sourceRow,
                                                                  length - rowsDone});
                // Only the shorter of the two row lengths is copied; a longer source row loses its
                // extra bytes.
                const std::size_t copy = std::size_t(std::min(rowBytes, sourceRow));
                for (std::int64_t r = 0; r < rows; ++r) {
                    unsigned char* to = rowsAt + (rowsDone + r) * rowBytes;
                    const unsigned char* from = strip.data() + r * sourceRow;
                    if (!rgb) {
                        std::memcpy(to, from, copy);
                        continue;
                    }
                    // The strips carry red first; the bitmap keeps blue first.
                    const std::int64_t pixelsIn = std::min<std::int64_t>(width, std::int64_t(copy) / 3);
                    swapRedBlue(from, to, std::size_t(pixelsIn));
                    const std::size_t at = std::size_t(3 * pixelsIn);
                    if (pixelsIn == width) {
                        // The whole pixels are swapped already, so what is left is row padding,
                        // copied unchanged.
                        std::memcpy(to + at, from + at, copy - at);
                    } else {
                        // A row shorter than the picture ends inside a pixel, whose bytes land
                        // where they would in a whole one; the rest stays black.
                        for (std::size_t k = at; k < copy; ++k)
                            to[at + 2 - (k - at)] = from[k];
                    }
                }
                rowsDone += rows;
                if (rc == TWRC_XFERDONE) {
                    complete = true;
                    break;
                }
                // A strip with no rows and no end would repeat forever, so the transfer stops
                // incomplete.
                if (rows == 0)
                    break;
            }
            // A picture whose every row came is whole, even from a source that did not say so.
            complete = complete || rowsDone == length;
            GlobalUnlock(block);
        }
    }
    TW_PENDINGXFERS end{};
    // The transfer is ended even when nothing was read, so the source moves on. A failed end
    // reports 0 pending, and TWAIN's -1, meaning unknown, keeps the loop going.
    pending = callDsm(&sourceId_, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &end) == TWRC_SUCCESS ? end.Count : 0;
    if (!complete && block) {
        GlobalFree(block);
        block = nullptr;
    }
    return block;
}

void PImport::onImageTransferred(HGLOBAL block)
{
    // A null block stands for a failed transfer and opens nothing.
    if (!block)
        return;
    std::unique_ptr<PM::Picture> picture;
    int width = 0, height = 0;
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
    const std::size_t size = GlobalSize(block);
    std::uint32_t ppmX = 0, ppmY = 0;
    try {
        // The rows go straight into the new picture's background.
        const bool read = bytes && readPackedDib(bytes, size, width, height, [&picture](int w, int h) {
            picture = std::make_unique<PM::Picture>(GSize(w, h));
            return picture->background()->pixMap()->data();
        });
        if (read) {
            std::memcpy(&ppmX, bytes + 24, 4);
            std::memcpy(&ppmY, bytes + 28, 4);
            // Only 32-bit pixels carry an alpha of their own; a scan opens opaque.
            if (bytes[14] == 32 && bytes[15] == 0) {
                PixMapARGB32* map = picture->background()->pixMap();
                std::uint32_t* p = map->data();
                for (std::size_t i = 0, n = std::size_t(width) * std::size_t(height); i < n; ++i)
                    p[i] |= 0xFF000000u;
            }
        } else {
            picture.reset();
        }
    } catch (const std::bad_alloc&) {
        picture.reset();
    }
    // The block is freed here in every case, so it is owned from the moment this is called.
    GlobalUnlock(block);
    GlobalFree(block);
    if (!picture)
        return;
    // The scan's resolution, so that it prints at its size.
    if (ppmX > 0 && ppmY > 0)
        picture->setResolution(std::round(ppmX * 0.0254 * 10) / 10, std::round(ppmY * 0.0254 * 10) / 10);
    const auto& next = PM::pictureServices().nextUnnamedNumber;
    // Without a numbering service the name uses the number 1.
    picture->setFileName(GFileName(LoadRStrG(kUnnamed) + GString(next ? next() : 1)));
    MainWindowServices& services = mainWindowServices();
    if (!services.addPictureWindow || !services.addPictureWindow(picture.get()))
        return;
    // Ownership passes to the picture window only when it was added; otherwise the unique pointer
    // deletes the picture.
    picture.release();
    if (services.countUsage)
        services.countUsage("ScannedImages");
}

void PImport::shutdown()
{
    // If the source stays enabled because disabling failed, both the source and the manager are
    // left open.
    if (dsEnabled_ && !disableSource())
        return;
    if (!dsOpen_) {
        closeSourceManager();
        return;
    }
    // Closing the source calls onScanFinished_ even during destruction.
    if (closeSource())
        closeSourceManager();
}
