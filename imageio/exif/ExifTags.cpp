// Exif reading: finding the APP1 segment and decoding its IFD entries into named value texts.
#include "imageio/exif/ExifTags.h"

#include "libs/GCL/GStream.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

// One tag per id: a known id gets only its value replaced and keeps its first name; a new id gets
// a new tag.
void ExifTagMap::setTag(std::uint16_t id, const GString& name, const GString& value) {
    auto it = map_.find(id);
    if (it != map_.end()) {
        it->second->value = value;
        return;
    }
    auto tag = std::make_unique<ExifTag>();
    tag->id = id;
    tag->name = name;
    tag->value = value;
    map_.emplace(id, std::move(tag));
}

// False and the map unchanged when the id is already there, so the first entry met for an id wins.
bool ExifTagMap::insertFirst(std::unique_ptr<ExifTag> tag) {
    const std::uint16_t id = tag->id;
    return map_.emplace(id, std::move(tag)).second;
}

const ExifTag* ExifTagMap::find(std::uint16_t id) const {
    auto it = map_.find(id);
    return it == map_.end() ? nullptr : it->second.get();
}

ExifTags::ExifTags() = default;

// block comes from malloc in read(), so it is released with free.
ExifTags::~ExifTags() { std::free(block); }

namespace {

enum Type : std::uint16_t { BYTE = 1, ASCII = 2, SHORT = 3, LONG = 4, RATIONAL = 5, UNDEFINED = 7, SLONG = 9, SRATIONAL = 10 };

constexpr int kMaxEntries = 512;
// Entries with a larger count are dropped whole.
constexpr std::uint32_t kMaxCount = 4000;

// RATIONAL, SRATIONAL and any unlisted type are taken as 8 bytes.
unsigned elementSize(std::uint16_t type) {
    switch (type) {
    case BYTE: case ASCII: case UNDEFINED: return 1;
    case SHORT: return 2;
    case LONG: case SLONG: return 4;
    default: return 8;
    }
}

std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Output longer than 255 characters is cut off by vsnprintf.
std::string fmt(const char* format, ...) {
    char buf[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

// A zero denominator gives "Invalid" and a zero numerator gives "0". A precision above 0 gives a
// decimal through float, e.g. 28/10 at 3 gives "2.800"; otherwise a fraction such as "1/250".
std::string formatRational(std::uint32_t num, std::uint32_t den, int precision) {
    if (den == 0)
        return "Invalid";
    if (num == 0)
        return "0";
    if (precision > 0)
        return fmt("%.*f", precision, double(float(num) / float(den)));
    return fmt("%u/%u", num, den);
}

std::string formatSRational(std::int32_t num, std::int32_t den, int precision) {
    if (den == 0)
        return "Invalid";
    if (num == 0)
        return "0";
    if (precision > 0)
        return fmt("%.*f", precision, double(float(num) / float(den)));
    return fmt("%d/%d", num, den);
}

struct EnumText {
    std::uint32_t value;
    const char* text;
};

// The enumeration texts by tag; a value without a text shows "Unknown (%d)" (Flash: "Unknown").
const std::map<std::uint16_t, std::vector<EnumText>>& enumTable() {
    // Built once, on the first call.
    static const std::map<std::uint16_t, std::vector<EnumText>> table = {
        {254, {{0, "Indicates main image"}, {1, "Indicates thumbnail"}}},
        {259, {{1, "No Compression"}, {6, "JPEG compression"}, {7, "TIFF/JPEG compression"}}},
        {262, {{1, "BlackIsZero"}, {2, "RGB"}, {6, "YCbCr"}, {32803, "CFA"}}},
        {274, {{1, "Top-Left"}, {2, "Top-Right"}, {3, "Bottom-Right"}, {4, "Bottom-Left"}, {5, "Left-Top"},
               {6, "Right-Top"}, {7, "Right-Bottom"}, {8, "Left-Bottom"}}},
        {284, {{1, "Chunky format"}, {2, "Planar format"}}},
        {296, {{1, "No unit"}, {2, "Inches (in)"}, {3, "Centimeters (cm)"}}},
        {531, {{1, "Centered"}, {2, "Co-sited"}}},
        {34850, {{0, "Not defined"}, {1, "Manual"}, {2, "Normal program"}, {3, "Aperture priority"},
                 {4, "Shutter priority"}, {5, "Creative program"}, {6, "Action program"}, {7, "Portrait mode"},
                 {8, "Landscape mode"}}},
        {37383, {{0, "Unknown"}, {1, "Average"}, {2, "Center weighted average"}, {3, "Spot"}, {4, "Multi-spot"},
                 {5, "Pattern"}, {6, "Partial"}}},
        {37384, {{0, "Unknown"}, {1, "Daylight"}, {2, "Fluorescent"}, {3, "Tungsten (incandescent light)"},
                 {4, "Flash"}, {9, "Fine weather"}, {10, "Cloudy weather"}, {11, "Shade"},
                 {12, "Daylight fluorescent (D 5700 \u2013 7100K)"}, {13, "Day white fluorescent (N 4600 \u2013 5400K)"},
                 {14, "Cool white fluorescent (W 3900 \u2013 4500K)"}, {15, "White fluorescent (WW 3200 \u2013 3700K)"},
                 {17, "Standard light A"}, {18, "Standard light B"}, {19, "Standard light C"}, {20, "D55"},
                 {21, "D65"}, {22, "D75"}, {24, "ISO studio tungsten"}, {255, "other light source"}}},
        {37385, {{0, "Flash did not fire"}, {1, "Flash fired"}, {5, "Strobe return light not detected"},
                 {7, "Strobe return light detected"}, {9, "Flash fired, compulsory flash mode"},
                 {13, "Flash fired, compulsory flash mode, return light not detected"},
                 {15, "Flash fired, compulsory flash mode, return light detected"},
                 {16, "Flash did not fire, compulsory flash mode"}, {24, "Flash did not fire, auto mode"},
                 {25, "Flash fired, auto mode"}, {29, "Flash fired, auto mode, return light not detected"},
                 {31, "Flash fired, auto mode, return light detected"}, {32, "No flash function"},
                 {65, "Flash fired, red-eye reduction mode"},
                 {69, "Flash fired, red-eye reduction mode, return light not detected"},
                 {71, "Flash fired, red-eye reduction mode, return light detected"},
                 {73, "Flash fired, compulsory flash mode, red-eye reduction mode"},
                 {77, "Flash fired, compulsory flash mode, red-eye reduction mode, return light not detected"},
                 {79, "Flash fired, compulsory flash mode, red-eye reduction mode, return light detected"},
                 {89, "Flash fired, auto mode, red-eye reduction mode"},
                 {93, "Flash fired, auto mode, return light not detected, red-eye reduction mode"},
                 {95, "Flash fired, auto mode, return light detected, red-eye reduction mode"}}},
        {40961, {{1, "sRGB"}, {65535, "Uncalibrated"}}},
        {41488, {{1, "No unit"}, {2, "Inch"}, {3, "Centimeter"}}},
        {41495, {{1, "Not defined"}, {2, "One-chip color area sensor"}, {3, "Two-chip color area sensor"},
                 {4, "Three-chip color area sensor"}, {5, "Color sequential area sensor"}, {7, "Trilinear sensor"},
                 {8, "Color sequential linear sensor"}}},
        {41985, {{1, "Normal process"}, {2, "Custom process"}}},
        {41986, {{0, "Auto exposure"}, {1, "Manual exposure"}, {2, "Auto bracket"}}},
        {41987, {{0, "Auto white balance"}, {1, "Manual white balance"}}},
        {41990, {{0, "Standard"}, {1, "Landscape"}, {2, "Portrait"}, {3, "Night scene"}}},
        {41991, {{0, "None"}, {1, "Low gain up"}, {2, "High gain up"}, {3, "Low gain down"}, {4, "High gain down"}}},
        {41992, {{0, "Normal"}, {1, "Soft"}, {2, "Hard"}}},
        {41993, {{0, "Normal"}, {1, "Low saturation"}, {2, "High saturation"}}},
        {41994, {{0, "Normal"}, {1, "Soft"}, {2, "Hard"}}},
        {41996, {{0, "Unknown"}, {1, "Makro"}, {2, "Close view"}, {3, "Distant view"}}},
    };
    return table;
}

// How a listed tag's value is shown.
enum class Show {
    // The R and SR members give the decimal places of a rational (0 keeps the fraction) plus a
    // unit. Never drops the entry, and PointerOnly only records a sub-IFD offset.
    Number, Pixels, Bytes, Enum, Text, Defined, R2, R3, R0Seconds, R3Metres, R3Millimetres, R0Bcps, SR2,
    Special, PointerOnly, Never
};

// One bit per TIFF type code, e.g. SHORT = 3 gives bit 8; TagRow::types tests 1 << type against
// these.
constexpr std::uint16_t S = 1 << SHORT, L = 1 << LONG, A = 1 << ASCII, R = 1 << RATIONAL, U = 1 << UNDEFINED,
                        SR = 1 << SRATIONAL, SL = S | L;
// The upper count bound for tags of any count.
constexpr std::uint32_t Any = 0xFFFFFFFF;

struct TagRow {
    std::uint16_t id;
    const char* name;
    std::uint16_t types; // bit per accepted type; 0 accepts any
    std::uint32_t countMin, countMax;
    Show show;
};

// Searched from the start by findRow(), so only the first row with an id counts.
const TagRow kTags[] = {
    {254, "NewSubFileType", L, 1, 1, Show::Enum},
    {255, "SubFileType", S, 1, 1, Show::Number},
    {256, "ImageWidth", SL, 1, 1, Show::Pixels},
    {257, "ImageLength", SL, 1, 1, Show::Pixels},
    {258, "BitsPerSample", S, 3, 3, Show::Special},
    {259, "Compression", S, 1, 1, Show::Enum},
    {262, "PhotometricInterpretation", S, 1, 1, Show::Enum},
    {263, "Thresholding", S, 1, 1, Show::Number},
    {264, "CellWidth", S, 1, 1, Show::Number},
    {265, "CellLength", S, 1, 1, Show::Number},
    {266, "FillOrder", S, 1, 1, Show::Number},
    {269, "DocumentName", A, 0, Any, Show::Text},
    {270, "ImageDescription", A, 0, Any, Show::Text},
    {271, "Make", A, 0, Any, Show::Text},
    {272, "Model", A, 0, Any, Show::Text},
    {273, "StripOffsets", SL, 1, 2, Show::Number},
    {274, "Orientation", S, 1, 1, Show::Enum},
    {277, "SamplesPerPixel", S, 1, 1, Show::Number},
    {278, "RowsPerStrip", SL, 1, 1, Show::Number},
    {279, "StripByteCounts", SL, 0, Any, Show::Number},
    {280, "MinSampleValue", S, 0, Any, Show::Defined},
    {281, "MaxSampleValue", S, 0, Any, Show::Defined},
    {282, "XResolution", R, 1, 1, Show::R2},
    {283, "YResolution", R, 1, 1, Show::R2},
    {284, "PlanarConfiguration", S, 1, 1, Show::Enum},
    {285, "PageName", A, 0, Any, Show::Text},
    {286, "XPosition", R, 1, 1, Show::R2},
    {287, "YPosition", R, 1, 1, Show::R2},
    {288, "FreeOffsets", L, 0, Any, Show::Defined},
    {289, "FreeByteCounts", L, 0, Any, Show::Defined},
    {290, "GrayResponseUnit", S, 1, 1, Show::Number},
    {291, "GrayResponseCurve", S, 0, Any, Show::Defined},
    {292, "Group3Options", L, 0, Any, Show::Number},
    {293, "Group4Options", L, 0, Any, Show::Number},
    {296, "ResolutionUnit", S, 1, 1, Show::Enum},
    {297, "PageNumber", S, 2, 2, Show::Defined},
    {300, "ColorResponseUnit", S, 1, 1, Show::Number},
    {301, "TransferFunction", S, 0, Any, Show::Special},
    {305, "Software/Firmware", A, 0, Any, Show::Text},
    {306, "Date/Time Taken", A, 20, 20, Show::Text},
    {315, "Artist", A, 0, Any, Show::Text},
    {316, "HostComputer", A, 0, Any, Show::Text},
    {317, "Predictor", S, 1, 1, Show::Number},
    {318, "WhitePoint", R, 2, 2, Show::Special},
    {319, "", R, 6, 6, Show::Never},
    {513, "JpegIFOffset", L, 1, 1, Show::Number},
    {514, "JpegIFByteCount", L, 1, 1, Show::Bytes},
    {529, "YCbCrCoefficients", R, 3, 3, Show::Defined},
    {530, "YCbCrSubSampling", S, 2, 2, Show::Special},
    {531, "YCbCrPositioning", S, 1, 1, Show::Enum},
    {532, "ReferenceBlackWhite", R, 6, 6, Show::Defined},
    {33432, "Copyright", A, 0, Any, Show::Text},
    {33434, "ExposureTime", R, 1, 1, Show::R0Seconds},
    {33437, "FNumber", R, 1, 1, Show::R3},
    {34665, "", L, 1, 1, Show::PointerOnly},
    {34850, "ExposureProgram", S, 1, 1, Show::Enum},
    {34852, "SpectralSensitivity", A, 0, Any, Show::Text},
    {34853, "", 0, 0, Any, Show::Never},
    {34855, "ISOSpeedRatings", S, 0, Any, Show::Defined},
    {34856, "OECF", U, 0, Any, Show::Defined},
    {36864, "ExifVersion", U, 4, 4, Show::Special},
    {36867, "Date/Time Original", A, 20, 20, Show::Text},
    {36868, "Date/Time Digitized", A, 20, 20, Show::Text},
    {37121, "ComponentConfiguration", U, 4, 4, Show::Special},
    {37122, "CompressedBitsPerPixel", R, 1, 1, Show::R2},
    {37377, "ShutterSpeedValue", SR, 1, 1, Show::SR2},
    {37378, "ApertureValue", R, 1, 1, Show::R2},
    {37379, "BrightnessValue", SR, 1, 1, Show::SR2},
    {37380, "ExposureBiasValue", SR, 1, 1, Show::SR2},
    {37381, "MaxApertureValue", R, 1, 1, Show::R2},
    {37382, "SubjectDistance", R, 1, 1, Show::R3Metres},
    {37383, "MeteringMode", S, 1, 1, Show::Enum},
    {37384, "LightSource", S, 1, 1, Show::Enum},
    {37385, "Flash", S, 1, 1, Show::Enum},
    {37386, "FocalLength", R, 1, 1, Show::R3Millimetres},
    {37396, "SubjectArea", S, 2, 4, Show::Special},
    {37500, "MakerNote", U, 0, Any, Show::Text},
    {37510, "UserComment", U, 0, Any, Show::Special},
    {37520, "SubsecTime", A, 0, Any, Show::Text},
    {37521, "SubsecTimeOriginal", A, 0, Any, Show::Text},
    {37522, "SubsecTimeDigitized", A, 0, Any, Show::Text},
    {40960, "FlashPixVersion", U, 4, 4, Show::Special},
    {40961, "ColorSpace", S, 1, 1, Show::Enum},
    {40962, "ExifImageWidth", SL, 1, 1, Show::Pixels},
    {40963, "ExifImageHeight", SL, 1, 1, Show::Pixels},
    {40964, "Related Sound File", A, 13, 13, Show::Text},
    {40965, "", L, 1, 1, Show::PointerOnly},
    {41483, "FlashEnergy", R, 1, 1, Show::R0Bcps},
    {41484, "SpatialFrequencyResponse", U, 0, Any, Show::Defined},
    {41486, "FocalPlaneXResolution", R, 1, 1, Show::R2},
    {41487, "FocalPlaneYResolution", R, 1, 1, Show::R2},
    {41488, "FocalPlaneResolutionUnit", S, 1, 1, Show::Enum},
    {41492, "SubjectLocation", S, 2, 2, Show::Special},
    {41493, "ExposureIndex", R, 1, 1, Show::R2},
    {41495, "SensingMethod", S, 1, 1, Show::Enum},
    {41728, "FileSource", U, 1, 1, Show::Special},
    {41729, "SceneType", U, 1, 1, Show::Special},
    {41730, "CFAPattern", U, 1, 1, Show::Defined},
    {41985, "CustomRendered", S, 1, 1, Show::Enum},
    {41986, "ExposureMode", S, 1, 1, Show::Enum},
    {41987, "WhiteBalance", S, 1, 1, Show::Enum},
    {41988, "DigitalZoomRatio", R, 1, 1, Show::R2},
    {41989, "FocalLengthIn35mmFilm", S, 1, 1, Show::Number},
    {41990, "SceneCaptureType", S, 1, 1, Show::Enum},
    {41991, "GainControl", S, 1, 1, Show::Enum},
    {41992, "Contrast", S, 1, 1, Show::Enum},
    {41993, "Saturation", S, 1, 1, Show::Enum},
    {41994, "Sharpness", S, 1, 1, Show::Enum},
    {41995, "DeviceSettingDesciption", U, 0, Any, Show::Defined},
    {41996, "SubjectDistanceRange", S, 1, 1, Show::Enum},
    {42016, "ImageUniqueID", A, 33, 33, Show::Text},
};

const TagRow* findRow(std::uint16_t id) {
    for (const TagRow& row : kTags)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Reads the TIFF structure of a segment; every access is checked against its length.
class TiffReader {
public:
    // Positions are counted from the TIFF header, which is where IFD offsets point.
    TiffReader(const std::uint8_t* tiff, std::uint32_t length, bool bigEndian)
        : tiff_(tiff), length_(length), big_(bigEndian) {}

    // Added in 64 bits so that a huge pos cannot wrap past the check.
    bool fits(std::uint64_t pos, std::uint64_t n) const { return pos + n <= length_; }
    std::uint32_t length() const { return length_; }
    // Reads out of range give 0 rather than failing; the byte order is chosen per reader.
    std::uint16_t u16(std::uint32_t pos) const {
        if (!fits(pos, 2))
            return 0;
        const std::uint8_t* p = tiff_ + pos;
        return big_ ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[1] << 8 | p[0]);
    }
    std::uint32_t u32(std::uint32_t pos) const {
        if (!fits(pos, 4))
            return 0;
        const std::uint8_t* p = tiff_ + pos;
        return big_ ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                    : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
    std::uint8_t u8(std::uint32_t pos) const { return fits(pos, 1) ? tiff_[pos] : 0; }
    // Unchecked: callers check the range with fits() first.
    const std::uint8_t* at(std::uint32_t pos) const { return tiff_ + pos; }

private:
    const std::uint8_t* tiff_;
    std::uint32_t length_;
    bool big_;
};

struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
    std::uint32_t fieldPos; // position of the value field within the TIFF structure
};

// Element readers over an entry whose data was checked to lie inside the structure.
struct Values {
    const TiffReader& r;
    const Entry& e;
    // Data of 4 bytes or fewer sits in the entry's own value field, and larger data is at the
    // offset held there. Example: SHORT count 2 is 4 bytes in the field; count 3 is 6 bytes at an
    // offset.
    bool inField() const { return std::uint64_t(e.count) * elementSize(e.type) <= 4; }
    std::uint32_t base() const { return inField() ? e.fieldPos : e.value; }
    std::uint8_t byte(std::uint32_t n) const { return r.u8(base() + n); }
    std::uint16_t shortAt(std::uint32_t n) const { return r.u16(base() + 2 * n); }
    // A single LONG is the value field itself, already in the reader's byte order.
    std::uint32_t longAt(std::uint32_t n) const { return e.count == 1 ? e.value : r.u32(e.value + 4 * n); }
    std::uint32_t number(std::uint32_t n = 0) const {
        switch (e.type) {
        case SHORT: return shortAt(n);
        case LONG: case SLONG: return longAt(n);
        case BYTE: case UNDEFINED: return byte(n);
        default: return 0;
        }
    }
    // A rational is 8 bytes, so it always lies at the offset.
    std::uint32_t ratNum(std::uint32_t n) const { return r.u32(e.value + 8 * n); }
    std::uint32_t ratDen(std::uint32_t n) const { return r.u32(e.value + 8 * n + 4); }
    // ASCII and MakerNote: "Unknown" up to 4 bytes; the text when it ends exactly at the count.
    std::string text() const {
        // Up to 4 bytes would sit in the field, and these give "Unknown". Longer text counts only
        // when its first NUL is the last counted byte, e.g. "Canon" with count 6; anything else
        // gives an empty text.
        if (e.count <= 4)
            return "Unknown";
        const char* p = reinterpret_cast<const char*>(r.at(e.value));
        const std::size_t len = strnlen(p, e.count);
        return len + 1 == e.count ? std::string(p, len) : std::string();
    }
};

std::string enumText(std::uint16_t tag, std::uint32_t v) {
    const auto& table = enumTable();
    auto it = table.find(tag);
    if (it != table.end())
        for (const EnumText& t : it->second)
            if (t.value == v)
                return t.text;
    // Flash values without a text show "Unknown" with no number.
    if (tag == 37385)
        return "Unknown";
    return fmt("Unknown (%d)", int(v));
}

std::string specialText(const TagRow& row, const Values& v) {
    const Entry& e = v.e;
    switch (row.id) {
    // The table fixes the count at 3, so the 6 bytes lie at the offset.
    case 258: return fmt("%d:%d:%d", v.shortAt(0), v.shortAt(1), v.shortAt(2));
    // Only a full table of 768 values is shown as defined.
    case 301: return e.count == 768 ? "defined" : "";
    case 318: return formatRational(v.ratNum(0), v.ratDen(0), 2) + " " + formatRational(v.ratNum(1), v.ratDen(1), 2);
    case 530: {
        const int a = v.shortAt(0), b = v.shortAt(1);
        // The two shorts are the horizontal and vertical subsampling factors; other pairs give
        // "Unknown".
        if (a == 2 && b == 1)
            return "YCbCr4:2:2";
        if (a == 2 && b == 2)
            return "YCbCr4:2:0";
        return "Unknown";
    }
    case 36864: {
        // The 4 version bytes lie in the field and are shown as characters.
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>(v.byte(i));
        return s;
    }
    case 37121: {
        // Component codes 1 to 6 are named; any other byte is skipped.
        static const char* names[] = {"", "Y", "Cb", "Cr", "R", "G", "B"};
        std::string s;
        for (int i = 0; i < 4; ++i) {
            const int b = v.byte(i);
            if (b >= 1 && b <= 6)
                s += names[b];
        }
        return s;
    }
    case 37396:
        if (e.count == 2)
            return fmt("x:%d, y:%d)", v.shortAt(0), v.shortAt(1));
        if (e.count == 3)
            return fmt("(circle) x:%d, y:%d, diameter:%d)", v.shortAt(0), v.shortAt(1), v.shortAt(2));
        return fmt("(rectangle) x:%d, y:%d, width:%d, height:%d)", v.shortAt(0), v.shortAt(1), v.shortAt(2),
                   v.shortAt(3));
    case 37510: {
        // The comment opens with an 8-byte code; counts below 8 give an empty text, and only the
        // ASCII code is shown. The text follows it up to a NUL or the count.
        if (e.count <= 4 || e.count < 8)
            return "";
        const char* p = reinterpret_cast<const char*>(v.r.at(v.base()));
        if (std::memcmp(p, "ASCII\0", 6) != 0)
            return "";
        return std::string(p + 8, strnlen(p + 8, e.count - 8));
    }
    case 40960: {
        const char version[4] = {char(v.byte(0)), char(v.byte(1)), char(v.byte(2)), char(v.byte(3))};
        return std::memcmp(version, "0100", 4) == 0 ? "Flashpix Format Version 1.0" : "Unknown";
    }
    case 41492: return fmt("x:%d, y:%d", v.shortAt(0), v.shortAt(1));
    // Only the codes 3 and 1 have texts; other values show their number.
    case 41728: return v.byte(0) == 3 ? "DSC" : fmt("Unknown (%d)", v.byte(0));
    case 41729: return v.byte(0) == 1 ? "A directly photographed image" : fmt("Unknown (%d)", v.byte(0));
    default: return "";
    }
}

std::string valueText(const TagRow& row, const Values& v) {
    switch (row.show) {
    // number() gives 0 for rational types; the table's type masks keep them out of these rows.
    case Show::Number: return fmt("%u", v.number());
    case Show::Pixels: return fmt("%u pixels", v.number());
    case Show::Bytes: return fmt("%u bytes", v.number());
    case Show::Enum: return enumText(row.id, v.number());
    case Show::Text: return v.text();
    case Show::Defined: return "defined";
    case Show::R2: return formatRational(v.ratNum(0), v.ratDen(0), 2);
    case Show::R3: return formatRational(v.ratNum(0), v.ratDen(0), 3);
    case Show::R0Seconds: return formatRational(v.ratNum(0), v.ratDen(0), 0) + " s";
    case Show::R3Metres: return formatRational(v.ratNum(0), v.ratDen(0), 3) + " m";
    case Show::R3Millimetres: return formatRational(v.ratNum(0), v.ratDen(0), 3) + " mm";
    case Show::R0Bcps: return formatRational(v.ratNum(0), v.ratDen(0), 0) + " BCPS";
    case Show::SR2:
        return formatSRational(std::int32_t(v.ratNum(0)), std::int32_t(v.ratDen(0)), 2);
    case Show::Special: return specialText(row, v);
    default: return "";
    }
}

// An unlisted tag shows only its first element.
std::string unknownValueText(const Values& v) {
    const Entry& e = v.e;
    switch (e.type) {
    case BYTE: case UNDEFINED: return fmt("%u", v.byte(0));
    case ASCII: return v.text();
    case SHORT: return fmt("%u", v.shortAt(0));
    case LONG: return fmt("%u", v.longAt(0));
    case SLONG: return fmt("%d", std::int32_t(v.longAt(0)));
    case RATIONAL: return formatRational(v.ratNum(0), v.ratDen(0), 3);
    case SRATIONAL: return formatSRational(std::int32_t(v.ratNum(0)), std::int32_t(v.ratDen(0)), 3);
    default: return "";
    }
}

// Decodes IFDs of one segment into the maps of its ExifTags.
class IfdDecoder {
public:
    IfdDecoder(const TiffReader& r, ExifTags& tags) : r_(r), tags_(tags) {}

    // Decodes the IFD at the offset; false when it has too many entries (the whole reading ends).
    // Answers the offset of the next IFD in `next` (0 when none or out of range).
    bool decodeIfd(std::uint32_t offset, ExifTagMap& map, std::uint32_t& next) {
        // An offset with no room for the entry count counts as an empty IFD, and the reading goes
        // on.
        next = 0;
        if (!r_.fits(offset, 2))
            return true;
        const std::uint16_t count = r_.u16(offset);
        // More than kMaxEntries entries ends the whole decode through a false answer.
        if (count > kMaxEntries)
            return false;
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint64_t pos = std::uint64_t(offset) + 2 + 12ull * k;
            // Entries past the structure's end are skipped one by one, while earlier ones still
            // count.
            if (r_.fits(pos, 12))
                decodeEntry(static_cast<std::uint32_t>(pos), map);
        }
        // Example: 3 entries at offset 8 put the next-IFD link at 8 + 2 + 36 = 46.
        const std::uint64_t nextPos = std::uint64_t(offset) + 2 + 12ull * count;
        if (r_.fits(nextPos, 4))
            next = r_.u32(static_cast<std::uint32_t>(nextPos));
        return true;
    }

private:
    void decodeEntry(std::uint32_t pos, ExifTagMap& map) {
        // The value field starts 8 bytes into the 12-byte entry: tag, type, count, then value.
        Entry e{r_.u16(pos), r_.u16(pos + 2), r_.u32(pos + 4), r_.u32(pos + 8), pos + 8};
        if (e.count > kMaxCount)
            return;
        // At most 4000 * 8 bytes, computed in 64 bits.
        const std::uint64_t size = std::uint64_t(e.count) * elementSize(e.type);
        if (size > 4 && !r_.fits(e.value, size))
            return;
        Values v{r_, e};
        auto tag = std::make_unique<ExifTag>();
        tag->id = e.tag;
        if (const TagRow* row = findRow(e.tag)) {
            if (row->show == Show::Never)
                return;
            // Type codes of 16 and above have no bit in the 16-bit mask and are refused.
            if (row->types != 0 && (e.type >= 16 || !(row->types & (1u << e.type))))
                return;
            if (e.count < row->countMin || e.count > row->countMax)
                return;
            if (row->show == Show::PointerOnly) {
                // The two PointerOnly ids are 34665 and 40965, so the else branch records the
                // second one. Neither becomes a tag.
                if (e.tag == 34665)
                    tags_.exifIfdOffset = e.value;
                else
                    tags_.interopIfdOffset = e.value;
                return;
            }
            tag->name = row->name;
            // Going through c_str() ends the value at its first NUL.
            tag->value = valueText(*row, v).c_str();
        } else {
            tag->name = fmt("Unknown Exif tag(%d)", e.tag).c_str();
            tag->value = unknownValueText(v).c_str();
        }
        // Keeps the first entry with this id in the map, so a later duplicate is ignored.
        map.insertFirst(std::move(tag));
    }

    const TiffReader& r_;
    ExifTags& tags_;
};

} // namespace

// Finds the APP1 Exif segment near the file start and copies it into block, from its length field
// on. It then clears both maps and decodes them. The stream is put back at position 0 on every
// exit.
bool ExifTags::read(GStream& stream) {
    auto rewind = [&stream] { (void)stream.seek(0, 0); };
    // The head of the file in one read: it holds the whole segment in most files (one with the
    // usual 160 x 120 thumbnail takes 8 to 16 KB), and the rest of a longer one is read straight
    // after it.
    constexpr int kHead = 16384;
    std::uint8_t head[kHead];
    // A failed seek counts as 0 bytes read.
    const std::int32_t have = stream.seek(0, 0) ? stream.read(head, kHead) : 0;
    if (have < 32) {
        rewind();
        return false;
    }
    // Looks for the start marker and then the APP1 marker, both inside the first 32 bytes. When
    // none is found, j stays 0, and the check below then looks at file bytes 2 and 3.
    int j = 0;
    for (int i = 0; i < 31; ++i) {
        if (head[i] == 0xFF && head[i + 1] == 0xD8) {
            for (int k = i + 2; k < 31; ++k)
                if (head[k] == 0xFF && head[k + 1] == 0xE1) {
                    j = k;
                    break;
                }
            break;
        }
    }
    // The segment: its marker, the 2-byte length counting itself, "Exif" 0 0.
    const int start = j >= 2 ? j - 2 : 0;
    app1Position = j;
    const std::uint8_t* seg = head + start;
    // Requires the length field and the 6 signature bytes to lie inside the head.
    if (have < start + 12 || seg[2] != 0xFF || seg[3] != 0xE1 || std::memcmp(seg + 6, "Exif\0\0", 6) != 0) {
        rewind();
        return false;
    }
    // Big-endian and counting its own 2 bytes; below 8 it cannot hold the length and "Exif" 0 0.
    const int length = seg[4] << 8 | seg[5];
    if (length < 8) {
        rewind();
        return false;
    }
    auto* buffer = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(length)));
    if (!buffer) {
        rewind();
        return false;
    }
    // From the length field on; what the head lacks follows it in the file.
    const int inHead = std::min(length, have - (start + 4));
    std::memcpy(buffer, seg + 4, static_cast<std::size_t>(inHead));
    if (inHead < length && stream.read(buffer + inHead, length - inHead) != length - inHead) {
        std::free(buffer);
        rewind();
        return false;
    }
    // The old block and maps are replaced only once the new segment is read in full.
    rewind();
    std::free(block);
    block = buffer;
    blockLength = length;
    mainMap.clear();
    thumbnailMap.clear();
    decodeBlock();
    return true;
}

void ExifTags::decodeBlock() {
    // Skips the length field and "Exif" 0 0; "MM" selects big-endian, and anything else is read as
    // little-endian.
    const std::uint32_t tiffLength = static_cast<std::uint32_t>(blockLength - 8);
    const std::uint8_t* tiff = block + 8;
    bigEndian = tiffLength >= 2 && tiff[0] == 'M' && tiff[1] == 'M';
    exifIfdOffset = interopIfdOffset = 0;
    TiffReader r(tiff, tiffLength, bigEndian);
    IfdDecoder decoder(r, *this);
    // The chain of IFDs is followed until an IFD repeats, so that a crafted loop cannot hang.
    std::set<std::uint32_t> visited;
    // The first IFD offset lies at TIFF offset 4.
    std::uint32_t offset = r.u32(4);
    // The second IFD of the chain (number 1) fills thumbnailMap; all the others go to mainMap. The
    // loop ends at a 0 link, at an out-of-range offset or at a repeat.
    for (int number = 0; offset != 0 && r.fits(offset, 2) && visited.insert(offset).second; ++number) {
        std::uint32_t next = 0;
        if (!decoder.decodeIfd(offset, number == 1 ? thumbnailMap : mainMap, next))
            return;
        offset = next;
    }
    std::uint32_t ignored = 0;
    // The Exif IFD is decoded before the interoperability IFD because an entry in it can set
    // interopIfdOffset. The next links of both are ignored.
    if (exifIfdOffset != 0 && !decoder.decodeIfd(exifIfdOffset, mainMap, ignored))
        return;
    if (interopIfdOffset != 0)
        (void)decoder.decodeIfd(interopIfdOffset, mainMap, ignored);
}

// The 513 value is an offset from the TIFF header. Adding the marker position plus 10 (marker 2,
// length 2, "Exif" 0 0 six) gives a file position. Example: marker at 2 and offset 1000 give 1012;
// offsets outside 1..blockLength give 0.
int ExifTags::thumbnailFileOffset() const {
    const ExifTag* t = thumbnailMap.find(513);
    if (!t)
        return 0;
    long v = 0;
    t->value.toLong(v);
    if (v <= 0 || v > blockLength)
        return 0;
    return static_cast<int>(v) + app1Position + 10;
}

bool ExifTags::thumbnailInBlock(const std::uint8_t*& data, int& length) const {
    const ExifTag* at = thumbnailMap.find(513);
    if (!at || !block || blockLength <= 8)
        return false;
    // A 514 count, when there is one, must fit behind the offset, but the length answered runs to
    // the block's end.
    const long tiffLength = blockLength - 8;
    long offset = 0;
    at->value.toLong(offset);
    if (offset <= 0 || offset >= tiffLength)
        return false;
    if (const ExifTag* count = thumbnailMap.find(514)) {
        long stated = 0;
        count->value.toLong(stated);
        if (stated <= 0 || stated > tiffLength - offset)
            return false;
    }
    // The decoder stops at the thumbnail's own end; a stated length a little short of it cuts
    // nothing off.
    data = block + 8 + offset;
    length = static_cast<int>(tiffLength - offset);
    return true;
}
