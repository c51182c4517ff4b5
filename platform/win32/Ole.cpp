// Global memory, clipboard formats, the clipboard and drag and drop over Qt's MIME data.
#include "platform/win32/Ole.h"
#include "platform/win32/DragWatcher.h"
#include "platform/win32/LargeBlocks.h"

#include "platform/win32/PackedDib.h"
#include "platform/win32/QtApplication.h"
#include "platform/win32/WindowRegistry.h"

#include <QBuffer>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QMimeData>
#include <QWidget>

#include <sys/mman.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

// ---- Global memory ------------------------------------------------------------------------------

void* allocateLargeBlock(std::size_t bytes, bool zeroed)
{
    // Blocks of 2 MiB and more are rounded up to whole 2 MiB units and aligned to 2 MiB so that
    // they can lie on large pages; smaller ones come from plain malloc or calloc, with at least 1
    // byte so that a request of 0 bytes still yields a distinct address. Every path returns memory
    // that std::free releases.
    constexpr std::size_t kLargePage = std::size_t(2) << 20;
    if (bytes < kLargePage)
        return zeroed ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    // Rounds up to a multiple of the alignment, which aligned_alloc requires: 3 MiB becomes 4 MiB,
    // and exactly 2 MiB stays 2 MiB.
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    // When bytes is within kLargePage of the largest size_t, the addition wraps and the result is
    // smaller than bytes; such a request fails instead of getting a block that is too small.
    if (rounded < bytes)
        return nullptr;
    void* block = std::aligned_alloc(kLargePage, rounded);
    if (!block)
        return nullptr;
    // Only a hint; the kernel may decline.
    (void)madvise(block, rounded, MADV_HUGEPAGE);
    // Only the requested bytes are cleared; the rounding tail beyond them is never handed out,
    // since the block's size records bytes.
    if (zeroed)
        std::memset(block, 0, bytes);
    return block;
}

// The bytes of a large block lie on large pages: zeroing them is one pass where faulting small
// pages in one by one would cost several.
struct GlobalBlock {
    struct Free {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    // Owns the bytes from allocateLargeBlock; Free matches its malloc, calloc and aligned_alloc.
    std::unique_ptr<unsigned char[], Free> data;
    std::size_t size = 0;
    // Counts GlobalLock calls not yet matched by GlobalUnlock; GlobalFree deletes the block
    // whatever it holds.
    int locks = 0;
};

// The flags are ignored: every block is zeroed and fixed in place. Returns null when either the
// bookkeeping or the bytes cannot be had.
HGLOBAL GlobalAlloc(unsigned, std::size_t bytes)
{
    auto* b = new (std::nothrow) GlobalBlock;
    if (!b)
        return nullptr;
    b->data.reset(static_cast<unsigned char*>(allocateLargeBlock(bytes, true)));
    if (!b->data) {
        delete b;
        return nullptr;
    }
    // The requested size, not the rounded one: a block of 0 bytes reports 0 although it holds 1
    // byte.
    b->size = bytes;
    return b;
}

std::size_t GlobalSize(HGLOBAL b)
{
    return b ? b->size : 0;
}

void* GlobalLock(HGLOBAL b)
{
    if (!b)
        return nullptr;
    ++b->locks;
    // A block of 0 bytes still locks to a valid address of its own.
    return b->data.get();
}

// Answers whether the block is still locked after this call: two locks then two unlocks give true,
// then false. An unlock without a lock, or on null, also gives false and changes nothing.
bool GlobalUnlock(HGLOBAL b)
{
    if (!b || b->locks == 0)
        return false;
    return --b->locks > 0;
}

// Always answers null, so that a caller can write b = GlobalFree(b); freeing null does nothing.
HGLOBAL GlobalFree(HGLOBAL b)
{
    delete b;
    return nullptr;
}

void* CoTaskMemAlloc(std::size_t bytes)
{
    return std::malloc(bytes ? bytes : 1);
}

void CoTaskMemFree(void* p)
{
    std::free(p);
}

// A medium with pUnkForRelease is given back to that owner instead of freed here; only an unowned
// global block is freed. The medium is then reset so that a second call does nothing.
void ReleaseStgMedium(STGMEDIUM* m)
{
    if (!m)
        return;
    if (m->pUnkForRelease)
        m->pUnkForRelease->Release();
    else if (m->tymed == TYMED_HGLOBAL)
        GlobalFree(m->hGlobal);
    *m = STGMEDIUM();
}

// A lock adds a reference; an unlock drops one only when lastUnlockReleases is set, and otherwise
// leaves the object alone.
HRESULT CoLockObjectExternal(IUnknown* object, bool lock, bool lastUnlockReleases)
{
    if (!object)
        return E_INVALIDARG;
    if (lock)
        object->AddRef();
    else if (lastUnlockReleases)
        object->Release();
    return S_OK;
}

// ---- Formats and MIME types -----------------------------------------------------------------------

namespace {

// Registered format names and their ids, both ways. Ids start at 0xC000 and go up by one per new
// name, so at most 16384 names fit before registration answers 0.
struct FormatNames {
    std::map<std::string, unsigned> byName;
    std::map<unsigned, std::string> byId;
    unsigned next = 0xC000;
};

// Allocated once and never deleted, so that it is still there for any call made while static
// objects are destroyed.
FormatNames& formats()
{
    static auto* f = new FormatNames;
    return *f;
}

const char* const kBmpMime = "image/bmp";

HGLOBAL blockOf(const QByteArray& bytes)
{
    // The block is the bytes' own copy: the array can be dropped right after. An empty array gives
    // a 0-byte block, and a failed allocation gives null.
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, std::size_t(bytes.size()));
    if (b && !bytes.isEmpty())
        std::memcpy(b->data.get(), bytes.constData(), std::size_t(bytes.size()));
    return b;
}

QByteArray bytesOf(HGLOBAL b)
{
    return b ? QByteArray(reinterpret_cast<const char*>(b->data.get()), qsizetype(b->size)) : QByteArray();
}

std::uint32_t le32(const unsigned char* p)
{
    // Reads a little-endian 32-bit value byte by byte, so it needs no alignment: bytes 01 02 00 00
    // give 0x201.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
void put32(QByteArray& a, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        a.append(char((v >> (8 * i)) & 0xFF));
}

// A packed device-independent bitmap as an image; null when the bytes are not a complete 24- or
// 32-bit uncompressed bitmap.
QImage dibToImage(const QByteArray& dib)
{
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
    if (!readPackedDib(dib.constData(), std::size_t(dib.size()), w, h, pixels))
        return QImage();
    // The decoded pixels are copied row by row into an ARGB32 image of the same width and height,
    // 4 bytes per pixel.
    QImage img(w, h, QImage::Format_ARGB32);
    if (img.isNull())
        return QImage();
    for (int y = 0; y < h; ++y)
        std::memcpy(img.scanLine(y), pixels.data() + std::size_t(y) * w, std::size_t(w) * 4);
    return img;
}

// An image as a packed 32-bit bitmap, rows bottom first, the fourth byte holding alpha.
QByteArray imageToDib(const QImage& source)
{
    // Any source format is converted to ARGB32 first, so every scanline holds width times 4 bytes
    // in the layout writePackedDib takes.
    QImage img = source.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint32_t> pixels(std::size_t(img.width()) * img.height());
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(pixels.data() + std::size_t(y) * img.width(), img.constScanLine(y), std::size_t(img.width()) * 4);
    const std::string dib = writePackedDib(img.width(), img.height(), pixels.data());
    return QByteArray(dib.data(), qsizetype(dib.size()));
}

// A packed bitmap as a BMP file (its 14-byte file header in front).
QByteArray dibToBmpFile(const QByteArray& dib)
{
    // The file header is "BM", the file size, 4 reserved zero bytes and the offset of the rows.
    // For a 40-byte header with no colour table the rows start at 14 + 40 = 54.
    QByteArray file("BM");
    put32(file, std::uint32_t(14 + dib.size()));
    put32(file, 0);
    // The rows start after the header and its optional colour table (biClrUsed entries).
    const auto* header = reinterpret_cast<const unsigned char*>(dib.constData());
    // Reads biSize at byte 0 and biClrUsed at byte 32 of the bitmap header, so the bitmap must
    // hold at least 36 bytes; addToMime calls this only after dibToImage accepted the same bytes.
    put32(file, 14 + le32(header) + 4 * le32(header + 32));
    return file + dib;
}

// The packed bitmap of a BMP file: its header and colour table, then the rows from where the
// file header says they start (a file may leave a gap before them). A file header that points
// into the bitmap header or past the end is not trusted: the rows are taken to follow directly.
QByteArray bmpFileToDib(const QByteArray& file)
{
    const auto* u = reinterpret_cast<const unsigned char*>(file.constData());
    // Reads the bitmap header's size and colour count at offsets 14 and 46 of the file, so the
    // file must hold more than 50 bytes; mimeBytes checks for more than 54. The sums are 64-bit so
    // that a large colour count cannot wrap.
    const std::int64_t rowsAt = le32(u + 10);
    const std::int64_t tableEnd = 14 + std::int64_t(le32(u + 14)) + 4 * std::int64_t(le32(u + 14 + 32));
    // Example: header 40, no table, so tableEnd is 54. Rows at 54 take the direct branch, which
    // gives the same bytes; rows at 58 drop the 4-byte gap between 54 and 58. Rows at 30 or past
    // the end are ignored.
    if (rowsAt <= tableEnd || rowsAt > file.size())
        return file.mid(14);
    return file.mid(14, qsizetype(tableEnd - 14)) + file.mid(qsizetype(rowsAt));
}

// Stores one block in the MIME data; false when it is not usable in its format.
bool addToMime(QMimeData& mime, CLIPFORMAT format, const QByteArray& bytes)
{
    // A bitmap travels as a packed bitmap too: other programs read it as an image.
    if (format == CF_DIB || format == CF_BITMAP) {
        // A bitmap that does not decode is refused outright, so neither image nor BMP data is
        // stored for it.
        QImage img = dibToImage(bytes);
        if (img.isNull())
            return false;
        // The bitmap is stored twice: as a BMP file under image/bmp and as Qt's image data, which
        // Qt offers in the image types it knows.
        mime.setData(kBmpMime, dibToBmpFile(bytes));
        mime.setImageData(img);
        return true;
    }
    // Text ends at its first NUL; the bytes before it are read as UTF-8. Text without a NUL is
    // taken whole.
    if (format == CF_TEXT) {
        const int end = int(bytes.indexOf('\0'));
        mime.setText(QString::fromUtf8(end < 0 ? bytes : bytes.left(end)));
        return true;
    }
    // Any other format is stored under its MIME type unchanged; a format with no type, such as an
    // unregistered id, is refused.
    const std::string type = clipboardFormatMimeType(format);
    if (type.empty())
        return false;
    mime.setData(QString::fromStdString(type), bytes);
    return true;
}

bool mimeHas(const QMimeData* mime, CLIPFORMAT format)
{
    if (!mime)
        return false;
    // A bitmap is there when either the BMP type or any image Qt can convert is there, matching
    // the two ways mimeBytes can produce one.
    if (format == CF_DIB || format == CF_BITMAP)
        return mime->hasFormat(kBmpMime) || mime->hasImage();
    if (format == CF_TEXT)
        return mime->hasText();
    const std::string type = clipboardFormatMimeType(format);
    return !type.empty() && mime->hasFormat(QString::fromStdString(type));
}

// The bytes of one format; null array when absent or unusable.
QByteArray mimeBytes(const QMimeData* mime, CLIPFORMAT format)
{
    if (!mimeHas(mime, format))
        return QByteArray();
    // The BMP bytes are preferred; when they are missing, too short or do not decode, Qt's own
    // image is converted to a packed bitmap instead.
    if (format == CF_DIB || format == CF_BITMAP) {
        if (mime->hasFormat(kBmpMime)) {
            QByteArray file = mime->data(kBmpMime);
            if (file.size() > 14 + 40 && file.startsWith("BM")) {
                QByteArray dib = bmpFileToDib(file);
                if (!dibToImage(dib).isNull())
                    return dib;
            }
        }
        QImage img = qvariant_cast<QImage>(mime->imageData());
        return img.isNull() ? QByteArray() : imageToDib(img);
    }
    // The returned text carries a terminating NUL, as addToMime expects when the bytes come back.
    if (format == CF_TEXT) {
        QByteArray text = mime->text().toUtf8();
        text.append('\0');
        return text;
    }
    QByteArray data = mime->data(QString::fromStdString(clipboardFormatMimeType(format)));
    // A format that is present but holds no bytes yields an empty, non-null array, so callers
    // still see it as present.
    if (data.isNull())
        data = QByteArray("");
    return data;
}

} // namespace

// Names are compared exactly, case included; the same name answers the same id each time. An empty
// or null name gives 0.
unsigned RegisterClipboardFormatA(const char* name)
{
    if (!name || !*name)
        return 0;
    FormatNames& f = formats();
    auto it = f.byName.find(name);
    if (it != f.byName.end())
        return it->second;
    // Ids stay within 16 bits: once 0xFFFF is given out, every new name answers 0.
    if (f.next > 0xFFFF)
        return 0;
    const unsigned id = f.next++;
    f.byName[name] = id;
    f.byId[id] = name;
    return id;
}

std::string clipboardFormatMimeType(unsigned format)
{
    if (format == CF_TEXT)
        return "text/plain";
    if (format == CF_DIB)
        return kBmpMime;
    if (format == CF_HDROP)
        return "text/uri-list";
    if (format == CF_COPIEDFILES)
        return "x-special/gnome-copied-files";
    auto it = formats().byId.find(format);
    if (it == formats().byId.end())
        return std::string();
    // Spaces become hyphens and letters are lowered: a format registered as "My Format" is carried
    // as "application/x-my-format".
    std::string type = "application/x-";
    for (char c : it->second)
        type += c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
    return type;
}

// ---- Clipboard ----------------------------------------------------------------------------------

bool setClipboardBlocks(const CLIPFORMAT* fmts, const HGLOBAL* blocks, std::size_t count)
{
    // Without a widget application nothing can reach the clipboard. Zero formats with null arrays
    // is allowed and sets an empty clipboard.
    if (!ensureQtApplication() || (count > 0 && (!fmts || !blocks)))
        return false;
    auto* mime = new QMimeData;
    for (std::size_t i = 0; i < count; ++i) {
        // A single unusable block aborts the whole set: the MIME data is deleted and the clipboard
        // keeps what it held.
        if (!blocks[i] || !addToMime(*mime, fmts[i], bytesOf(blocks[i]))) {
            delete mime;
            return false;
        }
    }
    // The clipboard takes ownership of the MIME data here, so it is not deleted on this path. The
    // blocks stay the caller's, since their bytes were copied.
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

namespace {

int hexValue(char c)
{
    // The value of one hex digit in either case; -1 for any other character.
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

} // namespace

std::string fileUri(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-_.~", c))
            out += char(c);
        else
            out += '%', out += hex[c >> 4], out += hex[c & 15];
    }
    return out;
}

std::vector<std::string> pathsOfUriList(const std::string& list)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < list.size()) {
        // A line ends at CR or LF, so a CRLF pair leaves an empty line between them, which is
        // skipped with comments.
        std::size_t end = list.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        std::string rest;
        if (line.rfind("file:///", 0) == 0)
            rest = line.substr(7);
        else if (line.rfind("file://localhost/", 0) == 0)
            rest = line.substr(16);
        else
            continue;
        std::string path;
        bool ok = true;
        for (std::size_t i = 0; i < rest.size() && ok; ++i) {
            if (rest[i] != '%') {
                path += rest[i];
                continue;
            }
            // A % needs two hex digits after it; a cut-off or malformed escape, and %00, make the
            // whole line be dropped.
            const int hi = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
            const int lo = i + 2 < rest.size() ? hexValue(rest[i + 2]) : -1;
            ok = hi >= 0 && lo >= 0 && (hi | lo) != 0;
            path += char(hi * 16 + lo);
            i += 2;
        }
        // A NUL, escaped or not, would split the path in the NUL-separated lists the file
        // operations take.
        if (ok && !path.empty() && path[0] == '/' && path.find('\0') == std::string::npos)
            out.push_back(path);
    }
    return out;
}

bool setClipboardFiles(const std::vector<std::string>& paths)
{
    // An empty list is refused, leaving the clipboard unchanged.
    if (paths.empty())
        return false;
    // Two forms are offered: a URI list with CRLF line ends, and the GNOME copied-files form,
    // "copy" followed by one URI per line, which file managers read as a copy rather than a move.
    std::string uris, copied = "copy";
    for (const std::string& p : paths) {
        // Appended piece by piece: GCC 12 warns (-Wrestrict) on "text" + string temporaries.
        const std::string uri = fileUri(p);
        uris += uri;
        uris += "\r\n";
        copied += '\n';
        copied += uri;
    }
    const CLIPFORMAT formats[] = {CF_HDROP, CF_COPIEDFILES};
    HGLOBAL blocks[] = {blockOf(QByteArray::fromStdString(uris)), blockOf(QByteArray::fromStdString(copied))};
    const bool ok = setClipboardBlocks(formats, blocks, 2);
    // The blocks are freed whatever the result: setClipboardBlocks copied their bytes. A block
    // that failed to allocate is null, which makes the set fail and frees nothing.
    for (HGLOBAL b : blocks)
        GlobalFree(b);
    return ok;
}

bool isClipboardFormatAvailable(CLIPFORMAT format)
{
    if (!ensureQtApplication())
        return false;
    return mimeHas(QGuiApplication::clipboard()->mimeData(), format);
}

HGLOBAL getClipboardBlock(CLIPFORMAT format)
{
    if (!ensureQtApplication())
        return nullptr;
    // The returned block is new and belongs to the caller, to be released with GlobalFree; null
    // means the format is absent or unusable.
    QByteArray bytes = mimeBytes(QGuiApplication::clipboard()->mimeData(), format);
    return bytes.isNull() ? nullptr : blockOf(bytes);
}

// ---- Drag and drop ------------------------------------------------------------------------------

namespace {

std::uint32_t effectsOf(Qt::DropActions a)
{
    std::uint32_t e = DROPEFFECT_NONE;
    if (a & Qt::CopyAction)
        e |= DROPEFFECT_COPY;
    if (a & Qt::MoveAction)
        e |= DROPEFFECT_MOVE;
    if (a & Qt::LinkAction)
        e |= DROPEFFECT_LINK;
    return e;
}

// Only one action can answer a drop, taken in the order copy, move, link: COPY|MOVE gives a copy.
// No known effect gives IgnoreAction.
Qt::DropAction actionOf(std::uint32_t effect)
{
    if (effect & DROPEFFECT_COPY)
        return Qt::CopyAction;
    if (effect & DROPEFFECT_MOVE)
        return Qt::MoveAction;
    if (effect & DROPEFFECT_LINK)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

// The data of a drop, read from Qt's MIME data; lives while the drop target holds it.
class MimeDataObject : public IDataObject {
public:
    // The MIME data is borrowed from the drag event, not copied; the object starts with one
    // reference, held by its creator.
    explicit MimeDataObject(const QMimeData* mime) : mime_(mime) {}
    HRESULT QueryInterface(InterfaceId id, void** out) override
    {
        return queryOwnInterface(this, InterfaceId::DataObject, id, out);
    }
    // The count is atomic, so references may be taken and dropped from other threads.
    std::uint32_t AddRef() override { return ++refs_; }
    // The last release deletes the object; the destructor is private, so this is the only way it
    // ends.
    std::uint32_t Release() override
    {
        std::uint32_t r = --refs_;
        if (r == 0)
            delete this;
        return r;
    }
    HRESULT GetData(const FORMATETC* f, STGMEDIUM* m) override
    {
        // Each successful call makes a new global block and gives it to the caller with no owner
        // object, so ReleaseStgMedium frees it.
        if (!m || QueryGetData(f) != S_OK)
            return DV_E_FORMATETC;
        QByteArray bytes = mimeBytes(mime_, f->cfFormat);
        if (bytes.isNull())
            return DV_E_FORMATETC;
        HGLOBAL b = blockOf(bytes);
        if (!b)
            return E_OUTOFMEMORY;
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = b;
        m->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(const FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT QueryGetData(const FORMATETC* f) override
    {
        // Only content in global memory is offered, the one medium GetData produces.
        if (!f || !(f->tymed & TYMED_HGLOBAL) || f->dwAspect != DVASPECT_CONTENT)
            return DV_E_FORMATETC;
        return mimeHas(mime_, f->cfFormat) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(const FORMATETC*, FORMATETC* out) override
    {
        if (out)
            out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetData(const FORMATETC*, STGMEDIUM*, bool) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(std::uint32_t, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(const FORMATETC*, std::uint32_t, void*, std::uint32_t*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(std::uint32_t) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(void**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    ~MimeDataObject() override = default;
    const QMimeData* mime_;
    std::atomic<std::uint32_t> refs_{1};
};

// Turns Qt's drag events on one window into the calls of its drop target.
class DropFilter : public QObject {
public:
    // The filter holds its own reference to the drop target for as long as it exists.
    DropFilter(QWidget* widget, IDropTarget* target) : widget_(widget), target_(target) { target_->AddRef(); }
    ~DropFilter() override { target_->Release(); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Events of child widgets reach the drop target only through their window's own drag
        // handling, not here.
        if (watched != widget_)
            return false;
        switch (e->type()) {
        case QEvent::DragEnter: {
            auto* d = static_cast<QDragEnterEvent*>(e);
            // The target gets the data object with the reference we made; it must AddRef to keep
            // it, since our reference is dropped right after the call.
            auto* data = new MimeDataObject(d->mimeData());
            // The target starts from every action the source allows and narrows the effect; answer
            // then turns what is left into Qt's accept or ignore.
            std::uint32_t effect = effectsOf(d->possibleActions());
            target_->DragEnter(data, keys(d), point(d), &effect);
            data->Release();
            answer(d, effect);
            return true;
        }
        case QEvent::DragMove: {
            auto* d = static_cast<QDragMoveEvent*>(e);
            std::uint32_t effect = effectsOf(d->possibleActions());
            target_->DragOver(keys(d), point(d), &effect);
            answer(d, effect);
            return true;
        }
        case QEvent::DragLeave:
            // A leave has no effect to answer; the event is consumed like the others.
            target_->DragLeave();
            return true;
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            auto* data = new MimeDataObject(d->mimeData());
            std::uint32_t effect = effectsOf(d->possibleActions());
            target_->Drop(data, keys(d), point(d), &effect);
            data->Release();
            answer(d, effect);
            return true;
        }
        default:
            return false;
        }
    }

private:
    static std::uint32_t keys(const QDropEvent* d)
    {
        std::uint32_t k = 0;
        if (d->buttons() & Qt::LeftButton)
            k |= KEY_LBUTTON;
        if (d->modifiers() & Qt::ShiftModifier)
            k |= KEY_SHIFT;
        if (d->modifiers() & Qt::ControlModifier)
            k |= KEY_CONTROL;
        return k;
    }
    // Qt reports the position within the widget; the target receives screen coordinates.
    POINTL point(const QDropEvent* d) const
    {
        QPoint g = widget_->mapToGlobal(d->position().toPoint());
        return POINTL{g.x(), g.y()};
    }
    static void answer(QDropEvent* d, std::uint32_t effect)
    {
        Qt::DropAction a = actionOf(effect);
        // An effect of none refuses the drag at this point, so Qt shows the no-drop cursor.
        if (a == Qt::IgnoreAction) {
            d->ignore();
            return;
        }
        d->setDropAction(a);
        d->accept();
    }

    QWidget* widget_;
    IDropTarget* target_;
};

std::map<std::uint32_t, DropFilter*>& dropFilters()
{
    // One filter per window id, each created by RegisterDragDrop and deleted by RevokeDragDrop.
    static auto* m = new std::map<std::uint32_t, DropFilter*>;
    return *m;
}

} // namespace

HRESULT RegisterDragDrop(std::uint32_t window, IDropTarget* target)
{
    if (!target)
        return E_INVALIDARG;
    QWidget* w = windowWidget(window);
    if (!w)
        return DRAGDROP_E_INVALIDHWND;
    // A window takes one drop target; a second registration is refused until the first is revoked.
    if (dropFilters().count(window))
        return DRAGDROP_E_ALREADYREGISTERED;
    auto* filter = new DropFilter(w, target);
    w->installEventFilter(filter);
    w->setAcceptDrops(true);
    dropFilters()[window] = filter;
    return S_OK;
}

HRESULT RevokeDragDrop(std::uint32_t window)
{
    auto it = dropFilters().find(window);
    if (it == dropFilters().end())
        return DRAGDROP_E_NOTREGISTERED;
    // When the widget is already gone only the bookkeeping is undone; deleting the filter still
    // releases the target.
    if (QWidget* w = windowWidget(window)) {
        w->removeEventFilter(it->second);
        w->setAcceptDrops(false);
    }
    delete it->second;
    dropFilters().erase(it);
    return S_OK;
}

namespace {

std::uint32_t dragKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    std::uint32_t k = 0;
    if (buttons & Qt::LeftButton)
        k |= KEY_LBUTTON;
    if (buttons & Qt::RightButton)
        k |= KEY_RBUTTON;
    if (buttons & Qt::MiddleButton)
        k |= KEY_MBUTTON;
    if (mods & Qt::ShiftModifier)
        k |= KEY_SHIFT;
    if (mods & Qt::ControlModifier)
        k |= KEY_CONTROL;
    if (mods & Qt::AltModifier)
        k |= KEY_ALT;
    return k;
}

} // namespace

DragWatcher::DragWatcher(IDropSource* source, std::uint32_t keys) : source_(source), keys_(keys) {}

void DragWatcher::targetChanged()
{
    // A new target asks the source again with the keys last seen; a cancel there ends the drag and
    // skips the feedback.
    if (!ask(false, keys_))
        return;
    source_->GiveFeedback(effect_);
}

void DragWatcher::actionChanged(Qt::DropAction action)
{
    // Feedback is given only when the effect changes, not on each move over the same target.
    const std::uint32_t effect = action == Qt::IgnoreAction ? DROPEFFECT_NONE : effectsOf(action);
    if (effect == effect_)
        return;
    effect_ = effect;
    source_->GiveFeedback(effect_);
}

bool DragWatcher::eventFilter(QObject*, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool press = e->type() == QEvent::KeyPress;
        Qt::KeyboardModifiers mods = k->modifiers();
        // A modifier key's own event may report the state from before it.
        const Qt::KeyboardModifier own = k->key() == Qt::Key_Shift     ? Qt::ShiftModifier
                                         : k->key() == Qt::Key_Control ? Qt::ControlModifier
                                         : k->key() == Qt::Key_Alt     ? Qt::AltModifier
                                                                       : Qt::NoModifier;
        // Example: pressing Shift may report no modifiers; adding its own bit gives Shift, and
        // releasing it removes the bit even if it is still reported.
        if (own != Qt::NoModifier)
            mods = press ? (mods | own) : (mods & ~own);
        const bool escape = press && k->key() == Qt::Key_Escape;
        // The buttons stay as the drag's mouse events last reported them.
        const std::uint32_t keys = (keys_ & (KEY_LBUTTON | KEY_RBUTTON | KEY_MBUTTON)) | dragKeys(Qt::NoButton, mods);
        // A key that changes no state, and is not Escape, passes on to Qt untouched.
        if (!escape && keys == keys_)
            return false;
        // When the source cancels, the key is consumed, since the drag is already being ended.
        if (!ask(escape, keys))
            return true;
        source_->GiveFeedback(effect_);
        return escape;   // an Escape the source did not take as a cancel goes no further
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        const std::uint32_t keys = dragKeys(m->buttons(), m->modifiers());
        if (keys == keys_)
            return false;
        // The source is asked directly rather than through ask, and the keys are stored whatever
        // it answers.
        const HRESULT answer = source_->QueryContinueDrag(false, keys);
        keys_ = keys;
        if (answer == DRAGDROP_S_CANCEL) {
            cancel();
            return true;
        }
        // A release drops only when the source says so; otherwise the drag goes on.
        return e->type() == QEvent::MouseButtonRelease && answer != DRAGDROP_S_DROP;
    }
    default:
        return false;
    }
}

bool DragWatcher::ask(bool escape, std::uint32_t keys)
{
    keys_ = keys;
    if (source_->QueryContinueDrag(escape, keys) == DRAGDROP_S_CANCEL) {
        cancel();
        return false;
    }
    return true;
}

void DragWatcher::cancel()
{
    // The flag lets DoDragDrop tell a cancel by the source from Qt's own result, since both end
    // with no action.
    cancelledBySource = true;
    QDrag::cancel();
}

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, std::uint32_t allowed, std::uint32_t* effect)
{
    // Once the arguments are usable, the effect is set to none, so every failure or cancel after
    // it reports no effect.
    if (!data || !source || !effect)
        return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    if (!ensureQtApplication())
        return E_FAIL;
    IEnumFORMATETC* list = nullptr;
    // The data is copied into MIME data format by format when the drag starts: later changes to
    // the data object are not seen by the drag.
    if (data->EnumFormatEtc(DATADIR_GET, &list) != S_OK || !list)
        return E_FAIL;
    auto* mime = new QMimeData;
    FORMATETC f;
    std::uint32_t fetched = 0;
    while (list->Next(1, &f, &fetched) == S_OK && fetched == 1) {
        STGMEDIUM m;
        // Formats whose data cannot be fetched, or that addToMime cannot carry, are left out
        // without failing the drag.
        if (data->GetData(&f, &m) == S_OK) {
            addToMime(*mime, f.cfFormat, bytesOf(m.hGlobal));
            ReleaseStgMedium(&m);
        }
        // The enumerator allocates each target device with CoTaskMemAlloc; it is ours to free.
        if (f.ptd)
            CoTaskMemFree(f.ptd);
    }
    list->Release();
    // The left button is always added, so the source sees a held button at the start even when Qt
    // reports none.
    const std::uint32_t startKeys = dragKeys(QGuiApplication::mouseButtons() | Qt::LeftButton,
                                             QGuiApplication::queryKeyboardModifiers());
    // The source may refuse before anything is shown; the MIME data is then deleted here, as no
    // drag owns it yet.
    if (source->QueryContinueDrag(false, startKeys) == DRAGDROP_S_CANCEL) {
        delete mime;
        return DRAGDROP_S_CANCEL;
    }
    // One lasting parent for every drag, created once and never deleted, so that the drag can
    // outlive this call.
    static QObject* dragOwner = new QObject;
    // Qt deletes the drag itself: on X it keeps it, with its data, after the loop ended, until the
    // target of another program has fetched the data and said it finished.
    auto* drag = new QDrag(dragOwner);
    // From here the drag owns the MIME data.
    drag->setMimeData(mime);
    Qt::DropActions actions;
    if (allowed & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (allowed & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    if (allowed & DROPEFFECT_LINK)
        actions |= Qt::LinkAction;
    // The watcher lives on this stack frame; the connections name it as their context, so they end
    // when it does, on return.
    DragWatcher watcher(source, startKeys);
    QObject::connect(drag, &QDrag::targetChanged, &watcher, [&watcher](QObject*) { watcher.targetChanged(); });
    QObject::connect(drag, &QDrag::actionChanged, &watcher, [&watcher](Qt::DropAction a) { watcher.actionChanged(a); });
    // Qt's drag filters the input once its loop runs; the watcher goes in after it, so that it
    // sees each event first.
    QTimer::singleShot(0, &watcher, [&watcher] { qApp->installEventFilter(&watcher); });
    const Qt::DropAction result = drag->exec(actions);
    qApp->removeEventFilter(&watcher);
    // Example: Qt ends with MoveAction and no cancel by the source, so the effect is
    // DROPEFFECT_MOVE and the answer DRAGDROP_S_DROP.
    if (result == Qt::IgnoreAction || watcher.cancelledBySource)
        return DRAGDROP_S_CANCEL;
    *effect = effectsOf(result);
    return DRAGDROP_S_DROP;
}
