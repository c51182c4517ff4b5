// Program-wide clipboard and drag format ids, their format descriptions, and the data object and
// format enumerator that drags hand out.
#pragma once
#include "libs/GCL/GString.h"

#include "platform/win32/Ole.h"

#include <atomic>
#include <cstdint>
#include <vector>

// -3 device-independent bitmap, -2 bitmap, -1 text, 0 and up formats registered by name (1 is
// the layer format "PictoMender Layer 1.0").
using GClipboardFormat = std::int8_t;
constexpr GClipboardFormat GCF_DIB = -3;
constexpr GClipboardFormat GCF_BITMAP = -2;
constexpr GClipboardFormat GCF_TEXT = -1;

// Registers name with the system and keeps its id under format (replacing an earlier one);
// false, and nothing kept, when the system gives no id.
[[nodiscard]] bool registerClipboardFormat(GClipboardFormat format, const GString& name);
// The system's id of a format; 0 when a registered-kind format was never registered (asking adds
// nothing).
unsigned clipboardFormatId(GClipboardFormat format);
// The format's description: its id, no target device, content aspect, index -1, global memory.
FORMATETC makeFormatEtc(GClipboardFormat format);
// A new enumerator over copies of the n descriptions; E_INVALIDARG for n 0 or a null pointer.
HRESULT createFormatEtcEnumerator(unsigned n, const FORMATETC* descriptions, IEnumFORMATETC** out);
// A new block of the same size holding a copy of the content; null when it cannot be made.
HGLOBAL duplicateGlobalMemory(HGLOBAL block);

// Enumerates format descriptions; owns deep copies of them (target devices included).
class CEnumFormatEtc : public IEnumFORMATETC {
public:
    CEnumFormatEtc(unsigned n, const FORMATETC* descriptions, unsigned position = 0);
    HRESULT QueryInterface(InterfaceId id, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    // Copies up to count descriptions from the position on (each with its own target device
    // copy, which the caller frees); S_OK when count were copied, else S_FALSE.
    HRESULT Next(std::uint32_t count, FORMATETC* out, std::uint32_t* fetched) override;
    HRESULT Skip(std::uint32_t count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumFORMATETC** out) override;

private:
    ~CEnumFormatEtc() override;
    std::atomic<std::uint32_t> refs{1};
    unsigned position;
    std::vector<FORMATETC> formats;
};

// The data of a drag: n formats, each with a global memory block that the data object names but
// never frees. GetData hands out a new copy of the block, which the receiver frees.
class GDataObjectWrapper : public IDataObject {
public:
    GDataObjectWrapper(unsigned n, const FORMATETC* formats, const STGMEDIUM* media);
    HRESULT QueryInterface(InterfaceId id, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT GetDataHere(const FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT QueryGetData(const FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(const FORMATETC* in, FORMATETC* out) override;
    HRESULT SetData(const FORMATETC* format, STGMEDIUM* medium, bool release) override;
    HRESULT EnumFormatEtc(std::uint32_t direction, IEnumFORMATETC** out) override;
    HRESULT DAdvise(const FORMATETC* format, std::uint32_t flags, void* sink, std::uint32_t* connection) override;
    HRESULT DUnadvise(std::uint32_t connection) override;
    HRESULT EnumDAdvise(void** out) override;

private:
    ~GDataObjectWrapper() override = default;
    int find(const FORMATETC* format) const;
    std::atomic<std::uint32_t> refs{1};
    std::vector<FORMATETC> formats;
    std::vector<STGMEDIUM> media;
};
