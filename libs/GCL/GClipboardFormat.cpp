// Program-wide clipboard and drag format ids, the data object and the format enumerator.
#include "libs/GCL/GClipboardFormat.h"

#include "libs/GCL/GMap.h"

#include <cstring>

namespace {

// Allocated once on first use and never deleted, so it stays usable for the life of the program.
// It maps each registered-kind format to the id the system gave for its name.
GMap<GClipboardFormat, unsigned>& formatMap()
{
    static auto* map = new GMap<GClipboardFormat, unsigned>;
    return *map;
}

// A copy of a description with its own copy of the target device block.
FORMATETC deepCopy(const FORMATETC& f)
{
    FORMATETC c = f;
    if (f.ptd) {
        // The device block is copied by its own tdSize, which counts the trailing name data the
        // block carries. The copy is then freed with CoTaskMemFree like any other target device.
        const std::size_t size = f.ptd->tdSize < sizeof(DVTARGETDEVICE) ? sizeof(DVTARGETDEVICE) : f.ptd->tdSize;
        c.ptd = static_cast<DVTARGETDEVICE*>(CoTaskMemAlloc(size));
        // When the allocation fails, the copy keeps a null ptd, meaning no target device, instead
        // of failing the whole copy.
        if (c.ptd)
            std::memcpy(c.ptd, f.ptd, size);
    }
    return c;
}

} // namespace

bool registerClipboardFormat(GClipboardFormat format, const GString& name)
{
    // The system hands out the same id for the same name within a session, and 0 when it cannot
    // register the name.
    const unsigned id = RegisterClipboardFormatA(name.c_str());
    if (id == 0)
        return false;
    // operator[] adds the entry or overwrites an earlier id for the same format.
    formatMap()[format] = id;
    return true;
}

unsigned clipboardFormatId(GClipboardFormat format)
{
    switch (format) {
    case GCF_DIB:
        return CF_DIB;
    case GCF_BITMAP:
        return CF_BITMAP;
    case GCF_TEXT:
        return CF_TEXT;
    default:
        // A negative value other than the three built-ins has no id. A non-negative one comes from
        // the map, 0 if it was never registered, and valueOr inserts nothing.
        return format < 0 ? 0 : formatMap().valueOr(format, 0);
    }
}

FORMATETC makeFormatEtc(GClipboardFormat format)
{
    FORMATETC f;
    // A format that was never registered gives cfFormat 0.
    f.cfFormat = CLIPFORMAT(clipboardFormatId(format));
    f.ptd = nullptr;
    f.dwAspect = DVASPECT_CONTENT;
    // An index of -1 asks for all of the data.
    f.lindex = -1;
    f.tymed = TYMED_HGLOBAL;
    return f;
}

HRESULT createFormatEtcEnumerator(unsigned n, const FORMATETC* descriptions, IEnumFORMATETC** out)
{
    if (n == 0 || !descriptions || !out)
        return E_INVALIDARG;
    // The nothrow new turns an allocation failure into E_OUTOFMEMORY. The new object starts with
    // one reference, which the caller owns through out.
    auto* e = new (std::nothrow) CEnumFormatEtc(n, descriptions);
    if (!e)
        return E_OUTOFMEMORY;
    *out = e;
    return S_OK;
}

HGLOBAL duplicateGlobalMemory(HGLOBAL block)
{
    // GlobalSize reports the allocated size, which may exceed what was first asked for; the copy
    // takes that whole size.
    const std::size_t size = GlobalSize(block);
    const void* src = GlobalLock(block);
    if (!src)
        return nullptr;
    // A GMEM_FIXED block's handle is its pointer, and locking it returns that pointer.
    HGLOBAL copy = GlobalAlloc(GMEM_FIXED, size);
    if (copy) {
        void* dst = GlobalLock(copy);
        if (size)
            std::memcpy(dst, src, size);
        GlobalUnlock(copy);
    }
    // The source is unlocked whether or not the copy could be allocated.
    GlobalUnlock(block);
    return copy;
}

// ---- CEnumFormatEtc -----------------------------------------------------------------------------

CEnumFormatEtc::CEnumFormatEtc(unsigned n, const FORMATETC* descriptions, unsigned pos) : position(pos)
{
    // Each description is deep-copied, so the enumerator's target devices do not depend on the
    // caller's array staying alive.
    formats.reserve(n);
    for (unsigned i = 0; i < n; ++i)
        formats.push_back(deepCopy(descriptions[i]));
}

CEnumFormatEtc::~CEnumFormatEtc()
{
    // CoTaskMemFree ignores null, so descriptions without a target device need no check.
    for (FORMATETC& f : formats)
        CoTaskMemFree(f.ptd);
}

HRESULT CEnumFormatEtc::QueryInterface(InterfaceId id, void** out)
{
    return queryOwnInterface(this, InterfaceId::EnumFormatEtc, id, out);
}

std::uint32_t CEnumFormatEtc::AddRef()
{
    return ++refs;
}

std::uint32_t CEnumFormatEtc::Release()
{
    // The decremented count is kept in a local, because no member may be read after delete this.
    const std::uint32_t r = --refs;
    if (r == 0)
        delete this;
    return r;
}

HRESULT CEnumFormatEtc::Next(std::uint32_t count, FORMATETC* out, std::uint32_t* fetched)
{
    if (count == 0 || !out)
        return E_INVALIDARG;
    std::uint32_t copied = 0;
    // A position at or past the end copies nothing.
    while (position < formats.size() && copied < count)
        out[copied++] = deepCopy(formats[position++]);
    if (fetched)
        *fetched = copied;
    // With 3 formats, position 1 and count 5, two are copied, fetched is 2 and the result is
    // S_FALSE.
    return copied == count ? S_OK : S_FALSE;
}

HRESULT CEnumFormatEtc::Skip(std::uint32_t count)
{
    // Past the end stays past the end: a large count must not wrap the position round.
    const std::size_t ahead = std::size_t(position) + count;
    // With 3 formats at position 1, count 2 gives ahead 3 and S_OK. Count 3 gives ahead 4, which
    // is beyond the end, so the result is S_FALSE.
    const bool beyond = ahead > formats.size();
    position = unsigned(beyond ? formats.size() + 1 : ahead);
    return beyond ? S_FALSE : S_OK;
}

HRESULT CEnumFormatEtc::Reset()
{
    position = 0;
    return S_OK;
}

HRESULT CEnumFormatEtc::Clone(IEnumFORMATETC** out)
{
    if (!out)
        return E_INVALIDARG;
    // The clone starts at the same position and makes its own deep copies, so the two enumerators
    // advance independently.
    auto* e = new (std::nothrow) CEnumFormatEtc(unsigned(formats.size()), formats.data(), position);
    if (!e)
        return E_OUTOFMEMORY;
    *out = e;
    return S_OK;
}

// ---- GDataObjectWrapper -------------------------------------------------------------------------

GDataObjectWrapper::GDataObjectWrapper(unsigned n, const FORMATETC* fmts, const STGMEDIUM* meds)
    : formats(fmts, fmts + n), media(meds, meds + n)
{
}

HRESULT GDataObjectWrapper::QueryInterface(InterfaceId id, void** out)
{
    return queryOwnInterface(this, InterfaceId::DataObject, id, out);
}

std::uint32_t GDataObjectWrapper::AddRef()
{
    return ++refs;
}

std::uint32_t GDataObjectWrapper::Release()
{
    const std::uint32_t r = --refs;
    if (r == 0)
        delete this;
    return r;
}

int GDataObjectWrapper::find(const FORMATETC* f) const
{
    if (!f)
        return -1;
    // A match needs overlapping tymed bits, the same format id and the same aspect. lindex and the
    // target device are not compared, and the first match wins.
    for (std::size_t i = 0; i < formats.size(); ++i)
        if ((formats[i].tymed & f->tymed) && formats[i].cfFormat == f->cfFormat && formats[i].dwAspect == f->dwAspect)
            return int(i);
    return -1;
}

HRESULT GDataObjectWrapper::GetData(const FORMATETC* f, STGMEDIUM* medium)
{
    const int i = find(f);
    // Only a global-memory medium can be handed out here.
    if (i < 0 || !medium || media[i].tymed != TYMED_HGLOBAL)
        return DV_E_FORMATETC;
    // The copy lets the receiver free its medium, where a null pUnkForRelease means the handle
    // itself is freed, without touching the block this object names.
    HGLOBAL copy = duplicateGlobalMemory(media[i].hGlobal);
    if (!copy)
        return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT GDataObjectWrapper::GetDataHere(const FORMATETC*, STGMEDIUM*)
{
    return DV_E_FORMATETC;
}

HRESULT GDataObjectWrapper::QueryGetData(const FORMATETC* f)
{
    return find(f) >= 0 ? S_OK : DV_E_FORMATETC;
}

HRESULT GDataObjectWrapper::GetCanonicalFormatEtc(const FORMATETC*, FORMATETC* out)
{
    // The output's target device is cleared so the caller finds nothing to free.
    if (out)
        out->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT GDataObjectWrapper::SetData(const FORMATETC*, STGMEDIUM*, bool)
{
    return E_NOTIMPL;
}

HRESULT GDataObjectWrapper::EnumFormatEtc(std::uint32_t direction, IEnumFORMATETC** out)
{
    // Only the get direction is enumerated; setting data is not supported.
    if (direction != DATADIR_GET)
        return E_NOTIMPL;
    return createFormatEtcEnumerator(unsigned(formats.size()), formats.data(), out);
}

HRESULT GDataObjectWrapper::DAdvise(const FORMATETC*, std::uint32_t, void*, std::uint32_t*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT GDataObjectWrapper::DUnadvise(std::uint32_t)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT GDataObjectWrapper::EnumDAdvise(void**)
{
    return OLE_E_ADVISENOTSUPPORTED;
}
