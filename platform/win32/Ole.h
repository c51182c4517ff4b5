// Global memory blocks, clipboard formats, the clipboard, and drag and drop with data objects,
// drop sources and drop targets: the small part of the Windows data-exchange interfaces the
// system calls, served by Qt's clipboard and drag and drop (formats travel as MIME types).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- Global memory ------------------------------------------------------------------------------

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;
constexpr unsigned GMEM_FIXED = 0x0000;
constexpr unsigned GMEM_MOVEABLE = 0x0002;

// A block of bytes (zeroed); null when it cannot be had.
HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes);
std::size_t GlobalSize(HGLOBAL block);
void* GlobalLock(HGLOBAL block);
bool GlobalUnlock(HGLOBAL block);
// Answers null when freed.
HGLOBAL GlobalFree(HGLOBAL block);

// ---- Results, formats, media --------------------------------------------------------------------

using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT DV_E_FORMATETC = HRESULT(0x80040064u);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = HRESULT(0x80040003u);
constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = HRESULT(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = HRESULT(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = HRESULT(0x80040102u);

using CLIPFORMAT = std::uint16_t;
constexpr CLIPFORMAT CF_TEXT = 1;
constexpr CLIPFORMAT CF_BITMAP = 2;
constexpr CLIPFORMAT CF_DIB = 8;
// File lists: the desktop's "text/uri-list" (file URIs, one a line, CR LF), and its
// "x-special/gnome-copied-files" ("copy" or "cut", then the URIs, one a line).
constexpr CLIPFORMAT CF_HDROP = 15;
constexpr CLIPFORMAT CF_COPIEDFILES = 0xBF00;

constexpr std::uint32_t DVASPECT_CONTENT = 1;
constexpr std::uint32_t TYMED_NULL = 0;
constexpr std::uint32_t TYMED_HGLOBAL = 1;
constexpr std::uint32_t TYMED_FILE = 2;
constexpr std::uint32_t TYMED_ISTREAM = 4;
constexpr std::uint32_t DATADIR_GET = 1;
constexpr std::uint32_t DATADIR_SET = 2;

constexpr std::uint32_t DROPEFFECT_NONE = 0;
constexpr std::uint32_t DROPEFFECT_COPY = 1;
constexpr std::uint32_t DROPEFFECT_MOVE = 2;
constexpr std::uint32_t DROPEFFECT_LINK = 4;

// Key and button state of drag messages.
constexpr std::uint32_t KEY_LBUTTON = 0x0001;
constexpr std::uint32_t KEY_RBUTTON = 0x0002;
constexpr std::uint32_t KEY_SHIFT = 0x0004;
constexpr std::uint32_t KEY_CONTROL = 0x0008;
constexpr std::uint32_t KEY_MBUTTON = 0x0010;
constexpr std::uint32_t KEY_ALT = 0x0020;

// A target device description: its size in bytes (this field included) followed by its data.
struct DVTARGETDEVICE {
    std::uint32_t tdSize;
};
void* CoTaskMemAlloc(std::size_t bytes);
void CoTaskMemFree(void* p);

struct FORMATETC {
    CLIPFORMAT cfFormat = 0;
    DVTARGETDEVICE* ptd = nullptr;
    std::uint32_t dwAspect = DVASPECT_CONTENT;
    std::int32_t lindex = -1;
    std::uint32_t tymed = TYMED_HGLOBAL;
};

struct IUnknown;
struct STGMEDIUM {
    std::uint32_t tymed = TYMED_NULL;
    HGLOBAL hGlobal = nullptr;
    IUnknown* pUnkForRelease = nullptr;
};
// Frees the medium's block (or releases its release object) and clears it.
void ReleaseStgMedium(STGMEDIUM* medium);

struct POINTL {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A registered name gets an id of 0xC000 and up (the same name, the same id); an empty name 0.
unsigned RegisterClipboardFormatA(const char* name);
// The MIME type a format travels as ("application/x-" + the lower-cased name with blanks as
// "-" for a registered format); empty for an unknown id.
std::string clipboardFormatMimeType(unsigned format);

// ---- Reference-counted interfaces -------------------------------------------------------------

enum class InterfaceId { Unknown, DataObject, EnumFormatEtc, DropSource, DropTarget };

struct IUnknown {
    virtual HRESULT QueryInterface(InterfaceId id, void** out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// The answer to QueryInterface of an object that serves IUnknown and one interface of its own:
// itself with one more reference, else E_NOINTERFACE with the out pointer cleared.
template <class Self>
HRESULT queryOwnInterface(Self* self, InterfaceId own, InterfaceId id, void** out)
{
    if (!out)
        return E_INVALIDARG;
    if (id == InterfaceId::Unknown || id == own) {
        *out = self;
        self->AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

struct IEnumFORMATETC : IUnknown {
    virtual HRESULT Next(std::uint32_t count, FORMATETC* out, std::uint32_t* fetched) = 0;
    virtual HRESULT Skip(std::uint32_t count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** out) = 0;
};

struct IDataObject : IUnknown {
    virtual HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(const FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(const FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(const FORMATETC* in, FORMATETC* out) = 0;
    virtual HRESULT SetData(const FORMATETC* format, STGMEDIUM* medium, bool release) = 0;
    virtual HRESULT EnumFormatEtc(std::uint32_t direction, IEnumFORMATETC** out) = 0;
    virtual HRESULT DAdvise(const FORMATETC* format, std::uint32_t flags, void* sink, std::uint32_t* connection) = 0;
    virtual HRESULT DUnadvise(std::uint32_t connection) = 0;
    virtual HRESULT EnumDAdvise(void** out) = 0;
};

struct IDropSource : IUnknown {
    virtual HRESULT QueryContinueDrag(bool escapePressed, std::uint32_t keyState) = 0;
    virtual HRESULT GiveFeedback(std::uint32_t effect) = 0;
};

struct IDropTarget : IUnknown {
    virtual HRESULT DragEnter(IDataObject* data, std::uint32_t keyState, POINTL point, std::uint32_t* effect) = 0;
    virtual HRESULT DragOver(std::uint32_t keyState, POINTL point, std::uint32_t* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, std::uint32_t keyState, POINTL point, std::uint32_t* effect) = 0;
};

// lock: one more reference held for the object; unlock: that reference given back when
// lastUnlockReleases (else kept).
HRESULT CoLockObjectExternal(IUnknown* object, bool lock, bool lastUnlockReleases);

// ---- Drag and drop ------------------------------------------------------------------------------

// Runs a drag of the data object's formats (each offered under its MIME type) until it ends.
// As the protocol asks, the source is asked whether to go on (QueryContinueDrag, with Escape and
// the keys and buttons held) whenever the keys or buttons change and whenever the pointer reaches
// another target, and which cursor to show (GiveFeedback, with the effect the target chose)
// whenever the target or its effect changes; its answers stop, drop or keep the drag going:
// DRAGDROP_S_DROP with the effect the target chose, DRAGDROP_S_CANCEL when it was cancelled or
// refused (Qt tells the two apart by no answer), E_FAIL when no drag can be started.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, std::uint32_t allowedEffects, std::uint32_t* effect);
// Drops on the window go to target (held with one reference until revoked).
HRESULT RegisterDragDrop(std::uint32_t window, IDropTarget* target);
HRESULT RevokeDragDrop(std::uint32_t window);

// ---- Clipboard ----------------------------------------------------------------------------------

// Replaces the clipboard's content by the given blocks (copied; the caller keeps them): each
// format under its MIME type, CF_DIB and CF_BITMAP (both packed bitmaps here) also as an image
// for other programs, CF_TEXT as text.
// False when a block is unusable (a DIB that is not one).
bool setClipboardBlocks(const CLIPFORMAT* formats, const HGLOBAL* blocks, std::size_t count);
// Puts the files on the clipboard as a file drop another program can paste, copied not cut;
// false (clipboard unchanged) for no files or no clipboard.
bool setClipboardFiles(const std::vector<std::string>& paths);
// A local path as a "file://" URI, every byte but letters, digits and "/-_.~" escaped.
std::string fileUri(const std::string& path);
// The local paths of a text/uri-list, one URI a line: "file:///" and "file://localhost/" lines
// with their escapes undone. Anything else (comments, other hosts and schemes, broken escapes,
// NUL) is left out.
std::vector<std::string> pathsOfUriList(const std::string& list);
// Whether the clipboard holds the format (a DIB: any image).
bool isClipboardFormatAvailable(CLIPFORMAT format);
// A new block with the clipboard's data in the format, owned by the caller; null when absent.
HGLOBAL getClipboardBlock(CLIPFORMAT format);
