// The TWAIN 1.7 entry point and the part of its protocol the program uses (memory transfers of
// scanned pictures), served by SANE: the source manager is SANE itself, the sources are SANE's
// devices, and a source's own dialog is built from the device's options.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using TW_UINT16 = std::uint16_t;
using TW_UINT32 = std::uint32_t;
using TW_INT16 = std::int16_t;
using TW_INT32 = std::int32_t;
using TW_BOOL = std::uint16_t;
using TW_HANDLE = void*;
using TW_MEMREF = void*;
using TW_STR32 = char[34];

#pragma pack(push, 2)
struct TW_VERSION {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    TW_STR32 Info;
};
struct TW_IDENTITY {
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    TW_STR32 ProductName;
};
struct TW_FIX32 {
    TW_INT16 Whole;
    TW_UINT16 Frac;
};
struct TW_USERINTERFACE {
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent;
};
struct TW_EVENT {
    TW_MEMREF pEvent;
    TW_UINT16 TWMessage;
};
struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_INT32 ImageWidth;
    TW_INT32 ImageLength;
    TW_INT16 SamplesPerPixel;
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};
struct TW_SETUPMEMXFER {
    TW_UINT32 MinBufSize;
    TW_UINT32 MaxBufSize;
    TW_UINT32 Preferred;
};
struct TW_MEMORY {
    TW_UINT32 Flags;
    TW_UINT32 Length;
    TW_MEMREF TheMem;
};
struct TW_IMAGEMEMXFER {
    TW_UINT16 Compression;
    TW_UINT32 BytesPerRow;
    TW_UINT32 Columns;
    TW_UINT32 Rows;
    TW_UINT32 XOffset;
    TW_UINT32 YOffset;
    TW_UINT32 BytesWritten;
    TW_MEMORY Memory;
};
struct TW_PENDINGXFERS {
    TW_UINT16 Count;
    TW_UINT32 EOJ;
};
struct TW_CAPABILITY {
    TW_UINT16 Cap;
    TW_UINT16 ConType;
    TW_HANDLE hContainer;
};
struct TW_ONEVALUE {
    TW_UINT16 ItemType;
    TW_UINT32 Item;
};
struct TW_ELEMENT8 {
    std::uint8_t Index;
    std::uint8_t Channel1;
    std::uint8_t Channel2;
    std::uint8_t Channel3;
};
struct TW_PALETTE8 {
    TW_UINT16 NumColors;
    TW_UINT16 PaletteType;
    TW_ELEMENT8 Colors[256];
};
#pragma pack(pop)

static_assert(sizeof(TW_IDENTITY) == 156, "the identity record keeps its protocol size");

// Data groups, argument types, messages, return codes and the values used with them.
constexpr TW_UINT32 DG_CONTROL = 0x0001, DG_IMAGE = 0x0002;
constexpr TW_UINT16 DAT_CAPABILITY = 0x0001, DAT_EVENT = 0x0002, DAT_IDENTITY = 0x0003, DAT_PARENT = 0x0004,
                    DAT_PENDINGXFERS = 0x0005, DAT_SETUPMEMXFER = 0x0006, DAT_USERINTERFACE = 0x0009,
                    DAT_IMAGEINFO = 0x0101, DAT_IMAGEMEMXFER = 0x0103, DAT_PALETTE8 = 0x0109;
constexpr TW_UINT16 MSG_GET = 0x0001, MSG_SET = 0x0006, MSG_XFERREADY = 0x0101, MSG_CLOSEDSREQ = 0x0102,
                    MSG_CLOSEDSOK = 0x0103, MSG_OPENDSM = 0x0301, MSG_CLOSEDSM = 0x0302, MSG_GETDEFAULT = 0x0003,
                    MSG_OPENDS = 0x0401, MSG_CLOSEDS = 0x0402, MSG_USERSELECT = 0x0403, MSG_DISABLEDS = 0x0501,
                    MSG_ENABLEDS = 0x0502, MSG_PROCESSEVENT = 0x0601, MSG_ENDXFER = 0x0701, MSG_NULL = 0x0000;
constexpr TW_UINT16 TWRC_SUCCESS = 0, TWRC_FAILURE = 1, TWRC_CANCEL = 3, TWRC_DSEVENT = 4, TWRC_NOTDSEVENT = 5,
                    TWRC_XFERDONE = 6;
constexpr TW_UINT16 ICAP_XFERMECH = 0x0103, ICAP_UNITS = 0x0102, ICAP_PIXELFLAVOR = 0x111F;
constexpr TW_UINT16 TWON_ONEVALUE = 5, TWON_DONTCARE16 = 0xFFFF;
constexpr TW_UINT16 TWTY_UINT16 = 4;
constexpr TW_UINT16 TWSX_MEMORY = 2;
constexpr TW_UINT16 TWUN_INCHES = 0;
constexpr TW_UINT16 TWPF_CHOCOLATE = 0, TWPF_VANILLA = 1;
constexpr TW_INT16 TWPT_BW = 0, TWPT_GRAY = 1, TWPT_RGB = 2;
constexpr TW_UINT32 TWMF_APPOWNS = 0x1, TWMF_POINTER = 0x8;
constexpr TW_UINT16 TWLG_USA = 13, TWCY_USA = 1;

// The entry point: one triplet from the application (origin) to the manager (no destination) or
// to an open source.
TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 dataType,
                    TW_UINT16 message, TW_MEMREF data);

namespace pmtwain {

// The source chosen last (a SANE device name), which MSG_OPENDS without a name opens; the
// program keeps it in its settings and hands it over at start. Empty: the first device.
void setDefaultSource(const std::string& deviceName);
const std::string& defaultSource();
// Called when the user chose another source.
void setDefaultSourceListener(std::function<void(const std::string& deviceName)> listener);

// How MSG_USERSELECT asks the user: the devices' names and the index of the current default;
// the answer is the chosen index, or -1 for Cancel. Unset: a modal list of our own.
using SourceChooser = std::function<int(const std::vector<std::string>& devices, int current)>;
SourceChooser setSourceChooser(SourceChooser chooser);

// Whether SANE can be started at all (the manager can be opened).
bool scanningAvailable();

} // namespace pmtwain
