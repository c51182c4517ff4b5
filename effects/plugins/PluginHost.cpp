// The filter plug-in host. Plug-ins run in the editor's process, as the protocol requires (they
// get window handles, a drawing surface and callbacks), so what protects the picture is this:
// the plug-in only ever sees copies (the host's buffers), its result reaches the layer only when
// it reports success, and every rectangle, row length, buffer and handle it hands back is checked
// against what the host gave out before the host uses it.
#include "effects/plugins/PluginHost.h"

#include "outside/plugins/PMFilterPlugin.h"

#include "libs/GCL/GMemoryStatus.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/EscapeWatch.h"
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_set>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace pluginhost {
namespace {

constexpr int32_t kOne = 0x10000;  // 1.0 in 16.16

// A memory block handed to a plug-in, as buffer or handle; both kinds share one list.
struct Block {
    void* data = nullptr;
    int32_t size = 0;
    int locks = 0;
};

int theLiveBlocks = 0;

// The canvases handed out to plug-ins, with how often each is handed out now.
std::unordered_multiset<TCanvas*>& handedCanvases()
{
    static std::unordered_multiset<TCanvas*> canvases;
    return canvases;
}

Block* newBlock(int32_t size)
{
    if (size < 0)
        return nullptr;
    auto* block = new (std::nothrow) Block;
    if (!block)
        return nullptr;
    block->data = std::malloc(size_t(std::max(size, 1)));
    if (!block->data) {
        delete block;
        return nullptr;
    }
    block->size = size;
    ++theLiveBlocks;
    return block;
}

void freeBlock(Block* block)
{
    std::free(block->data);
    delete block;
    --theLiveBlocks;
}

struct Rect {
    int left, top, right, bottom;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
};

Rect fromRecord(const PMRect& r)
{
    Rect out{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
             std::max(r.top, r.bottom)};
    return out;
}

PMRect toRecord(const Rect& r)
{
    return PMRect{int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
}

// The rectangle cut to 0 .. width x 0 .. height (an empty result keeps a valid form).
Rect clipped(Rect r, int width, int height)
{
    r.left = std::clamp(r.left, 0, width);
    r.right = std::clamp(r.right, r.left, width);
    r.top = std::clamp(r.top, 0, height);
    r.bottom = std::clamp(r.bottom, r.top, height);
    return r;
}

// The number of sampled positions along a side of n pixels at a rate (16.16, at least 1.0):
// positions p with (p x rate) >> 16 inside the side.
int sampledExtent(int n, int32_t rate)
{
    return int(((uint64_t(n) << 16) + uint64_t(rate) - 1) / uint64_t(rate));
}

// A buffer the plug-in reads or writes for one exchange: as large as the largest rectangle it
// asked for so far, kept for the run. A plug-in that works band by band so uses a band-sized
// buffer, which stays in the processor's cache between the host's conversion and the plug-in's
// loop, and no run pays for the page faults of a buffer the size of the picture.
struct ExchangeBuffer {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    // At least that many bytes; false when they cannot be had (the buffer stays as it was).
    bool reserve(size_t bytes)
    {
        if (bytes <= size)
            return true;
        std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[bytes]);
        if (!grown)
            return false;
        data = std::move(grown);
        size = bytes;
        return true;
    }
    uint8_t* get() const { return data.get(); }
};

struct Host {
    PluginRunRecord* run = nullptr;
    FilterRecord fr{};
    BufferProcs bufferProcs{};
    HandleProcs handleProcs{};
    ImageServicesProcs imageServices{};
    PropertyProcs propertyProcs{};
    ChannelPortProcs channelPorts{};
    PlatformData platform{};
    unsigned char errorText[256] = {0};
    ExchangeBuffer in, out, mask;
    std::unordered_set<Block*> blocks;
    uint8_t caseInfo[4] = {};
    bool haveMask = false;
    bool isFloating = false;
    bool pending = false;
    Rect pendingRect{};
    // The plug-in handed back something unusable; the run fails.
    bool faulted = false;
    EscapeWatch escape;

    Block* known(const void* id)
    {
        auto* block = static_cast<Block*>(const_cast<void*>(id));
        if (blocks.count(block))
            return block;
        faulted = true;
        return nullptr;
    }
};

Host* theHost = nullptr;

// ---- services ----

Boolean hostAbort()
{
    EscapeWatch::pumpEvents();
    return theHost && theHost->escape.seen();
}

void hostProgress(int32_t done, int32_t total)
{
    if (theHost && theHost->run->progress)
        theHost->run->progress(done, total);
    EscapeWatch::pumpEvents();
}

void hostNothing(int16_t, intptr_t*) {}
void hostProcessEvent(void*) {}
OSErr hostZero()
{
    return noErr;
}

int32_t hostSpace()
{
    GMemoryStatus status;
    const uint64_t space = status.availablePhysical + status.availablePageFile;
    return int32_t(std::min<uint64_t>(space, INT32_MAX));
}

OSErr hostAllocate(int32_t size, BufferID* id)
{
    if (!theHost || !id)
        return memFullErr;
    Block* block = newBlock(size);
    if (!block)
        return memFullErr;
    theHost->blocks.insert(block);
    *id = reinterpret_cast<BufferID>(block);
    return noErr;
}

void* hostLock(Block* block)
{
    if (!block)
        return nullptr;
    ++block->locks;
    return block->data;
}

void hostUnlock(Block* block)
{
    if (block && block->locks > 0)
        --block->locks;
}

void hostForget(const void* id)
{
    if (!theHost || !id)
        return;
    if (Block* block = theHost->known(id)) {
        theHost->blocks.erase(block);
        freeBlock(block);
    }
}

void* hostBufferLock(BufferID id, Boolean)
{
    return theHost ? hostLock(theHost->known(id)) : nullptr;
}

void hostBufferUnlock(BufferID id)
{
    if (theHost)
        hostUnlock(theHost->known(id));
}

void hostBufferFree(BufferID id)
{
    hostForget(id);
}

Handle hostNewHandle(int32_t size)
{
    if (!theHost)
        return nullptr;
    Block* block = newBlock(size);
    if (block)
        theHost->blocks.insert(block);
    return reinterpret_cast<Handle>(block);
}

void hostDisposeHandle(Handle h)
{
    hostForget(h);
}

int32_t hostHandleSize(Handle h)
{
    Block* block = theHost ? theHost->known(h) : nullptr;
    return block ? block->size : 0;
}

OSErr hostSetHandleSize(Handle h, int32_t size)
{
    Block* block = theHost ? theHost->known(h) : nullptr;
    if (!block || size < 0)
        return memFullErr;
    void* grown = std::realloc(block->data, size_t(std::max(size, 1)));
    if (!grown)
        return memFullErr;
    block->data = grown;
    block->size = size;
    return noErr;
}

void* hostHandleLock(Handle h, Boolean)
{
    return theHost ? hostLock(theHost->known(h)) : nullptr;
}

void hostHandleUnlock(Handle h)
{
    if (theHost)
        hostUnlock(theHost->known(h));
}

void hostRecoverSpace(int32_t) {}

OSErr hostGetProperty(uint32_t, uint32_t, int32_t, intptr_t* simple, Handle* complex)
{
    if (simple)
        *simple = 0;
    if (complex)
        *complex = nullptr;
    return noErr;
}

OSErr hostSetProperty(uint32_t, uint32_t, int32_t, intptr_t, Handle)
{
    return noErr;
}

OSErr hostColorServices(ColorServicesInfo* info)
{
    if (!theHost || !info || info->selector != plugIncolorServicesChooseColor)
        return noErr;
    const int16_t from = info->sourceSpace == -1 ? 0 : info->sourceSpace;
    const int16_t to = info->resultSpace == -1 ? 0 : info->resultSpace;
    if (from != plugIncolorServicesRGBSpace || to != plugIncolorServicesRGBSpace || !theHost->run->pickColor)
        return noErr;
    const uint32_t rgb = uint32_t(uint8_t(info->colorComponents[0])) << 16 |
                         uint32_t(uint8_t(info->colorComponents[1])) << 8 | uint8_t(info->colorComponents[2]);
    const uint32_t chosen = theHost->run->pickColor(rgb);
    info->colorComponents[0] = int16_t((chosen >> 16) & 0xff);
    info->colorComponents[1] = int16_t((chosen >> 8) & 0xff);
    info->colorComponents[2] = int16_t(chosen & 0xff);
    return noErr;
}

// Shows the plug-in's pixels on the surface it was handed (a TCanvas). The map's bounds give
// its extent; only bytes inside them are read.
OSErr hostDisplayPixels(const PSPixelMap* map, const PMRect* srcRect, int32_t dstRow, int32_t dstCol, void* context)
{
    if (!theHost || !map || !srcRect || !context || !map->baseAddr)
        return noErr;
    // Only a surface the host handed out is drawn on; anything else is a pointer the plug-in
    // made up.
    auto* canvas = static_cast<TCanvas*>(context);
    if (!handedCanvases().count(canvas)) {
        theHost->faulted = true;
        return filterBadParameters;
    }
    const Rect src = fromRecord(*srcRect);
    const Rect bounds = fromRecord(map->bounds);
    const int w = src.width(), h = src.height();
    if (w <= 0 || h <= 0 || map->rowBytes < 0 || map->colBytes < 0 || map->planeBytes < 0)
        return noErr;
    const uint8_t* gamma = theHost->run->gammaTables;
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(w, h);
    const auto* base = static_cast<const uint8_t*>(map->baseAddr);
    const int rows = std::min(h, bounds.height()), cols = std::min(w, bounds.width());
    for (int r = 0; r < h; ++r) {
        auto* line = static_cast<uint32_t*>(bitmap.ScanLine(r));
        if (!line)
            continue;
        for (int c = 0; c < w; ++c) {
            if (r >= rows || c >= cols) {
                line[c] = 0xff000000u;
                continue;
            }
            const uint8_t* p = base + size_t(r) * size_t(map->rowBytes) + size_t(c) * size_t(map->colBytes);
            int channel[3] = {p[0], p[size_t(map->planeBytes)], p[2 * size_t(map->planeBytes)]};
            if (map->version > 0 && map->masks) {
                int k = 255;
                for (const PSPixelMask* m = map->masks; m; m = m->next) {
                    if (!m->maskData) {
                        k = 255;
                        continue;
                    }
                    int v = static_cast<const uint8_t*>(m->maskData)[size_t(r) * size_t(m->rowBytes) +
                                                                      size_t(c) * size_t(m->colBytes)];
                    if (m->maskDescription == 4)
                        v = 255 - v;
                    k = k * v / 255;
                }
                const bool light = (((r + map->maskPhaseCol) >> 3) & 1) != (((c + map->maskPhaseRow) >> 3) & 1);
                const int b = light ? 255 : 136;
                for (int& ch : channel)
                    ch = ((255 - k) * b + k * ch) / 255;
            }
            for (int i = 0; i < 3; ++i)
                channel[i] = gamma ? gamma[256 * i + channel[i]] : channel[i];
            line[c] = 0xff000000u | uint32_t(channel[0]) << 16 | uint32_t(channel[1]) << 8 | uint32_t(channel[2]);
        }
    }
    canvas->Draw(dstCol, dstRow, &bitmap);
    return noErr;
}

// ---- data exchange ----

// The conversions between the layer's pixels and the plug-in's bytes run over every pixel of a
// run twice or three times; with SSSE3 four pixels take one shuffle.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("ssse3"))) int toRgbBytesSsse3(const uint32_t* src, int count, uint8_t* dst)
{
    // Bytes B, G, R, A of four pixels to R, G, B of each; the last four bytes are zero.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int j = 0;
    // Every store writes 16 bytes of which 12 count: the pixels whose 16 bytes would pass the
    // end are left to the plain loop.
    for (; j + 6 <= count; j += 4, dst += 12)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j)), order));
    return j;
}

__attribute__((target("ssse3"))) int fromRgbBytesSsse3(const uint8_t* src, int count, uint32_t* dst)
{
    // R, G, B of four pixels to the bytes B, G, R, 0 of each; the alpha of the target stays.
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
    int j = 0;
    // Every load reads 16 bytes of which 12 count: the pixels whose 16 bytes would pass the end
    // are left to the plain loop.
    for (; j + 6 <= count; j += 4, src += 12) {
        const __m128i rgb = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), order);
        auto* out = reinterpret_cast<__m128i*>(dst + j);
        _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(out), alpha), rgb));
    }
    return j;
}

const bool haveSsse3 = __builtin_cpu_supports("ssse3");
#endif

// Pixels 0xAARRGGBB as the bytes R, G, B.
void toRgbBytes(const uint32_t* src, int count, uint8_t* dst)
{
    int j = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (haveSsse3) {
        j = toRgbBytesSsse3(src, count, dst);
        dst += size_t(j) * 3;
    }
#endif
    for (; j < count; ++j, dst += 3) {
        const uint32_t p = src[j];
        dst[0] = uint8_t(p >> 16);
        dst[1] = uint8_t(p >> 8);
        dst[2] = uint8_t(p);
    }
}

// The bytes R, G, B into pixels, whose alpha is kept.
void fromRgbBytes(const uint8_t* src, int count, uint32_t* dst)
{
    int j = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (haveSsse3) {
        j = fromRgbBytesSsse3(src, count, dst);
        src += size_t(j) * 3;
    }
#endif
    for (; j < count; ++j, src += 3)
        dst[j] = (dst[j] & 0xff000000u) | uint32_t(src[0]) << 16 | uint32_t(src[1]) << 8 | src[2];
}

// The pixel source of the layer at (x, y) as R, G, B after the case's input handling.
void inputPixel(const Host& host, uint32_t argb, uint8_t* rgb)
{
    int c[3] = {int(argb >> 16 & 0xff), int(argb >> 8 & 0xff), int(argb & 0xff)};
    const int a = int(argb >> 24);
    switch (host.caseInfo[0]) {
    case 2:
    case 3:
    case 4:
        if (host.haveMask) {
            const int m = host.caseInfo[0] == 2 ? 0 : host.caseInfo[0] == 3 ? 128 : 255;
            for (int& ch : c)
                ch = (ch * a + 128) / 255 + ((255 - a) * m + 128) / 255;
        }
        break;
    case 6:
    case 7:
    case 8:
        if (a == 0) {
            const int z = host.caseInfo[0] == 6 ? 0 : host.caseInfo[0] == 7 ? 128 : 255;
            c[0] = c[1] = c[2] = z;
        }
        break;
    case 10:
    case 11:
        if (a == 0) {
            const uint32_t colour = host.run->colour1;
            c[0] = int(colour >> 16 & 0xff);
            c[1] = int(colour >> 8 & 0xff);
            c[2] = int(colour & 0xff);
        }
        break;
    default:
        break;
    }
    rgb[0] = uint8_t(std::min(c[0], 255));
    rgb[1] = uint8_t(std::min(c[1], 255));
    rgb[2] = uint8_t(std::min(c[2], 255));
}

uint8_t maskByte(const Host& host, int x, int y)
{
    const PluginRunRecord& run = *host.run;
    if (run.isObject)
        return uint8_t(run.source->row(y)[x] >> 24);
    const PixChannel* sel = run.selection;
    if (!sel || x >= sel->width() || y >= sel->height())
        return 0;
    return sel->row(y)[x];
}

// Writes the pending output rectangle from the out buffer into the target, reading the buffer
// with the row length the plug-in leaves in the record. Every output handling is a plain copy.
void storeFilterOutput(Host& host)
{
    if (!host.pending)
        return;
    host.pending = false;
    const Rect r = host.pendingRect;
    const int64_t rowBytes = host.fr.outRowBytes;
    const int64_t need = int64_t(r.width()) * 3;
    const int64_t size = int64_t(host.out.size);
    if (host.fr.outData != host.out.get() || rowBytes < need || (r.height() - 1) * rowBytes + need > size) {
        host.faulted = true;
        return;
    }
    for (int y = 0; y < r.height(); ++y)
        fromRgbBytes(host.out.get() + y * rowBytes, r.width(), host.run->target->row(r.top + y) + r.left);
}

bool exchangeFilterData(Host& host)
{
    storeFilterOutput(host);
    FilterRecord& fr = host.fr;
    const PluginRunRecord& run = *host.run;
    const int32_t rate = fr.inputRate == 0 ? kOne : fr.inputRate;
    if (rate < kOne)
        return false;

    // In data: sampled positions of the rectangle, cut to those inside the layer.
    const Rect in = clipped(fromRecord(fr.inRect), sampledExtent(run.width, rate), sampledExtent(run.height, rate));
    fr.inRect = toRecord(in);
    if (!host.in.reserve(size_t(in.width()) * size_t(in.height()) * 3)) {
        host.faulted = true;
        return false;
    }
    // Handlings that leave the colours as they are take the plain row copy.
    const uint8_t handling = host.caseInfo[0];
    const bool plain = handling == 0 || handling == 1 || handling == 5 || handling == 9 ||
                       (handling >= 2 && handling <= 4 && !host.haveMask);
    for (int i = 0; i < in.height(); ++i) {
        const int sy = int((int64_t(in.top + i) * rate) >> 16);
        const uint32_t* srcRow = run.source->row(sy);
        uint8_t* dst = host.in.get() + size_t(i) * size_t(in.width()) * 3;
        if (plain && rate == kOne) {
            toRgbBytes(srcRow + in.left, in.width(), dst);
            continue;
        }
        for (int j = 0; j < in.width(); ++j, dst += 3)
            inputPixel(host, srcRow[int((int64_t(in.left + j) * rate) >> 16)], dst);
    }

    Rect maskRect{0, 0, 0, 0};
    if (host.haveMask) {
        const int32_t maskRate = fr.maskRate == 0 ? kOne : fr.maskRate;
        if (maskRate >= kOne) {
            maskRect = clipped(fromRecord(fr.maskRect), sampledExtent(run.width, maskRate),
                               sampledExtent(run.height, maskRate));
            fr.maskRect = toRecord(maskRect);
            if (!host.mask.reserve(size_t(maskRect.width()) * size_t(maskRect.height()))) {
                host.faulted = true;
                return false;
            }
            for (int i = 0; i < maskRect.height(); ++i) {
                const int sy = int((int64_t(maskRect.top + i) * maskRate) >> 16);
                uint8_t* dst = host.mask.get() + size_t(i) * size_t(maskRect.width());
                for (int j = 0; j < maskRect.width(); ++j)
                    dst[j] = maskByte(host, int((int64_t(maskRect.left + j) * maskRate) >> 16), sy);
            }
        }
    }

    const Rect out = clipped(fromRecord(fr.outRect), run.width, run.height);
    fr.outRect = toRecord(out);
    if (!host.out.reserve(size_t(out.width()) * size_t(out.height()) * 3)) {
        host.faulted = true;
        return false;
    }
    // Out data start as the source's pixels unless the plug-in writes every one itself. Where
    // they are the in data just made (the same rectangle, taken pixel for pixel as they are), a
    // copy of those serves.
    const bool sameAsIn = plain && rate == kOne && out.left == in.left && out.top == in.top &&
                          out.right == in.right && out.bottom == in.bottom;
    if (!(host.caseInfo[2] & 1)) {
        if (sameAsIn)
            std::memcpy(host.out.get(), host.in.get(), size_t(out.width()) * size_t(out.height()) * 3);
        else
            for (int i = 0; i < out.height(); ++i)
                toRgbBytes(run.source->row(out.top + i) + out.left, out.width(),
                           host.out.get() + size_t(i) * size_t(out.width()) * 3);
    }

    fr.inData = host.in.get();
    fr.inRowBytes = in.width() * 3;
    fr.outData = host.out.get();
    fr.outRowBytes = out.width() * 3;
    const bool maskData = host.haveMask && (maskRect.right > 0 || maskRect.bottom > 0);
    fr.maskData = maskData ? host.mask.get() : nullptr;
    fr.maskRowBytes = maskData ? maskRect.width() : 0;
    if (!out.isEmpty()) {
        host.pending = true;
        host.pendingRect = out;
    }
    return true;
}

OSErr hostAdvanceState()
{
    if (theHost)
        exchangeFilterData(*theHost);
    return noErr;
}

void blendWithSelection(const Host& host)
{
    const PluginRunRecord& run = *host.run;
    for (int y = 0; y < run.height; ++y) {
        const uint32_t* src = run.source->row(y);
        uint32_t* dst = run.target->row(y);
        for (int x = 0; x < run.width; ++x) {
            const uint32_t s = maskByte(host, x, y);
            uint32_t mixed = dst[x] & 0xff000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t t = dst[x] >> shift & 0xff, o = src[x] >> shift & 0xff;
                mixed |= ((s * t + (255 - s) * o) / 255) << shift;
            }
            dst[x] = mixed;
        }
    }
}

void fillFilterRecord(Host& host, int filterCase)
{
    PluginRunRecord& run = *host.run;
    FilterRecord& fr = host.fr;
    std::memset(&fr, 0, sizeof fr);
    fr.abortProc = hostAbort;
    fr.progressProc = hostProgress;
    fr.imageSize = PMPoint{int16_t(run.height), int16_t(run.width)};
    fr.wholeSize = fr.imageSize;
    fr.planes = 3;
    fr.filterRect = run.hasSelection ? toRecord(clipped(Rect{run.area.left, run.area.top, run.area.right,
                                                             run.area.bottom}, run.width, run.height))
                                     : PMRect{0, 0, int16_t(run.height), int16_t(run.width)};
    auto colour16 = [](uint32_t rgb) {
        return PMRGBColor{uint16_t((rgb >> 16 & 0xff) * 256), uint16_t((rgb >> 8 & 0xff) * 256),
                          uint16_t((rgb & 0xff) * 256)};
    };
    fr.background = colour16(run.colour1);
    fr.foreground = colour16(run.colour2);
    auto colour8 = [](uint32_t rgb, uint8_t* out) {
        out[0] = uint8_t(rgb >> 16);
        out[1] = uint8_t(rgb >> 8);
        out[2] = uint8_t(rgb);
        out[3] = 0;
    };
    colour8(run.colour1, fr.backColor);
    colour8(run.colour2, fr.foreColor);
    fr.maxSpace = int32_t(std::min<int64_t>(int64_t(run.width) * run.height * 7 + 64000000, INT32_MAX));
    fr.isFloating = host.isFloating;
    fr.haveMask = host.haveMask;
    fr.autoMask = true;
    fr.hostProc = hostNothing;
    fr.imageMode = plugInModeRGBColor;
    fr.imageHRes = run.hRes;
    fr.imageVRes = run.vRes;
    host.platform.hwnd = run.window;
    fr.platformData = &host.platform;
    host.bufferProcs = BufferProcs{2, 5, hostAllocate, hostBufferLock, hostBufferUnlock, hostBufferFree, hostSpace};
    fr.bufferProcs = &host.bufferProcs;
    host.handleProcs = HandleProcs{1,           8,          hostNewHandle,    hostDisposeHandle, hostHandleSize,
                                   hostSetHandleSize, hostHandleLock, hostHandleUnlock, hostRecoverSpace,
                                   hostDisposeHandle};
    fr.handleProcs = &host.handleProcs;
    fr.processEvent = hostProcessEvent;
    fr.displayPixels = hostDisplayPixels;
    fr.filterCase = int16_t(filterCase);
    fr.advanceState = hostAdvanceState;
    fr.getPropertyObsolete = hostZero;
    fr.samplingSupport = 1;
    fr.colorServices = hostColorServices;
    fr.inLayerPlanes = fr.outLayerPlanes = 3;
    fr.inColumnBytes = fr.outColumnBytes = 3;
    fr.inPlaneBytes = fr.outPlaneBytes = 1;
    host.imageServices = ImageServicesProcs{1, 4, hostZero, hostZero, hostZero, hostZero};
    fr.imageServicesProcs = &host.imageServices;
    host.propertyProcs = PropertyProcs{1, 2, hostGetProperty, hostSetProperty};
    fr.propertyProcs = &host.propertyProcs;
    host.channelPorts = ChannelPortProcs{1, 3, hostZero, hostZero, hostZero};
    fr.channelPortProcs = &host.channelPorts;
    host.errorText[0] = 0;
    fr.errorString = host.errorText;
}

bool allRectanglesEmpty(const FilterRecord& fr)
{
    for (const PMRect& r : {fr.inRect, fr.outRect, fr.maskRect})
        if (r.top || r.left || r.bottom || r.right)
            return false;
    return true;
}

bool usable(const uint8_t info[4])
{
    return info[0] != 0 && info[1] != 0;
}

} // namespace

bool chooseFilterCase(const uint8_t info[7][4], bool isObject, bool hasSelection, int& filterCase)
{
    if (isObject) {
        filterCase = usable(info[2]) ? 3 : usable(info[1]) ? 2 : 1;
        return true;
    }
    if (hasSelection) {
        filterCase = usable(info[1]) ? 2 : 1;
        return true;
    }
    filterCase = 1;
    return usable(info[0]);
}

int liveBlocks()
{
    return theLiveBlocks;
}

HandedCanvas::HandedCanvas(TCanvas* canvas) : canvas_(canvas)
{
    if (canvas_)
        handedCanvases().insert(canvas_);
}

HandedCanvas::~HandedCanvas()
{
    if (!canvas_)
        return;
    auto& canvases = handedCanvases();
    if (const auto at = canvases.find(canvas_); at != canvases.end())
        canvases.erase(at);
}

bool runFilterPlugin(PluginRunRecord& run)
{
    if (theHost || !run.entryPoint || !run.source || !run.target || run.width <= 0 || run.height <= 0 ||
        run.width > kMaxSide || run.height > kMaxSide || run.source->width() != run.width ||
        run.source->height() != run.height || run.target->width() != run.width || run.target->height() != run.height)
        return false;
    int filterCase = 0;
    if (!chooseFilterCase(run.filterCaseInfo, run.isObject, run.hasSelection, filterCase))
        return false;

    Host host;
    host.run = &run;
    // A row of each to start with; they grow with the rectangles the plug-in asks for.
    if (!host.in.reserve(size_t(run.width) * 3) || !host.out.reserve(size_t(run.width) * 3) ||
        !host.mask.reserve(size_t(run.width)))
        return false;
    std::memcpy(host.caseInfo, run.filterCaseInfo[filterCase - 1], 4);
    host.isFloating = run.isObject;
    host.haveMask = run.hasSelection || run.isObject;

    theHost = &host;
    fillFilterRecord(host, filterCase);
    exchangeFilterData(host);

    intptr_t data = 0;
    int16_t result = 0;
    // The plug-in is outside code: whatever it throws, of whatever type, ends the run as failed
    // here, where its blocks are still known and the host can be freed for the next run.
    auto call = [&](int16_t selector) {
        try {
            run.entryPoint(selector, &host.fr, &data, &result);
        } catch (...) {
            host.faulted = true;
        }
        return result == 0 && !host.faulted;
    };
    bool ok = call(filterSelectorParameters) && call(filterSelectorPrepare) && call(filterSelectorStart);
    if (ok) {
        exchangeFilterData(host);
        while (ok) {
            if (!call(filterSelectorContinue)) {
                ok = false;
                break;
            }
            exchangeFilterData(host);
            if (host.faulted) {
                ok = false;
                break;
            }
            if (allRectanglesEmpty(host.fr))
                break;
        }
        const bool finished = call(filterSelectorFinish);
        if (ok && finished) {
            storeFilterOutput(host);
            if (!host.faulted && host.fr.autoMask && host.haveMask && !host.isFloating)
                blendWithSelection(host);
            ok = !host.faulted;
        } else {
            ok = false;
        }
    }
    if (run.progress)
        run.progress(0, 1);
    for (Block* block : host.blocks)
        freeBlock(block);
    host.blocks.clear();
    theHost = nullptr;
    return ok;
}

} // namespace pluginhost
