// The gradient library: named colour gradients of colour stops along 0..0xFFFF, read from and
// written to ".pgr" files in the gradients folder, with their colours at any place of a range
// and their preview strips.
//
// A ".pgr" file (little-endian, no padding; the name is the file's name): "PGRD", int32 N, then
// N stops of 12 bytes: position (bits 0-15) and midpoint (bits 16-31) in one word, colour
// 0xTTBBGGRR (T the transparency, 0 opaque), a reserved word carried unchanged.
#pragma once
#include "libs/GCL/GFileName.h"
#include "platform/vcl/Graphics.h"
#include "ui/GammaTables.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GradientStop {
    std::uint32_t position = 0;   // 0..0xFFFF
    // Where in the segment to the next stop (0 at this stop, 0xFFFF at the next) both colours
    // mix half and half; no meaning on the last stop.
    std::uint32_t midpoint = 0x8000;
    std::uint32_t color = 0;      // 0xTTBBGGRR
    std::uint32_t reserved = 0;
    GradientStop* next = nullptr;
};

// One gradient: its stops, never none, in ascending position (several may share one).
struct Gradient {
    Gradient() = default;
    ~Gradient();
    Gradient(const Gradient&) = delete;
    Gradient& operator=(const Gradient&) = delete;

    std::string name;   // UTF-8, at most 63 characters; also the file name without ".pgr"
    GradientStop* first = nullptr;
    GradientStop* selectedStop = nullptr;
    // The stop that starts the segment whose midpoint is selected.
    GradientStop* selectedMidpoint = nullptr;
    bool modified = false;
};

class Gradients {
public:
    static constexpr std::size_t kMaxNameCharacters = 63;
    // More stops than a file may claim: a bigger file is no gradient of this program.
    static constexpr std::int64_t kMaxStops = 1 << 20;

    // The loading library of the program's gradients folder; "Default" alone when it holds no
    // gradient.
    Gradients();
    // The same over another folder (ending with "/").
    explicit Gradients(const GFileName& folder);
    // A library of clones of source's gradients in its order, writing to the same folder; empty
    // without a source. Touches no file.
    explicit Gradients(const Gradients* source);
    ~Gradients();
    Gradients(const Gradients&) = delete;
    Gradients& operator=(const Gradients&) = delete;

    int count() const { return int(list_.size()); }
    // None past the end.
    Gradient* at(int index) const;
    // count() when the gradient is not in the library.
    int indexOf(const Gradient* g) const;
    // Takes the gradient and keeps the list sorted by name.
    void append(Gradient* g);
    // Hands the gradient at the index to the caller; none past the end.
    [[nodiscard]] Gradient* removeAt(int index);
    // A new gradient with the name and a copy of every stop; nothing selected, not modified.
    static Gradient* cloneGradient(const Gradient* g);
    // "Default": transparent white at 0 to opaque black at 0xFFFF, modified.
    static Gradient* newDefaultGradient();

    // Files.
    void loadAll();
    // One file; none when it cannot be read or is no gradient.
    Gradient* loadFile(const char* fileName) const;
    // A gradient from the bytes of a file and its name (without ".pgr", cut to 63 characters);
    // none when the bytes are no gradient.
    static Gradient* parse(const unsigned char* data, std::size_t size, const std::string& name);
    // The bytes of the gradient's file.
    static std::string serialize(const Gradient* g);
    const GFileName& folder() const { return folder_; }
    GFileName fileNameOf(const Gradient* g) const;
    // Replaces the gradient's file as a whole; a file that cannot be written is reported to the
    // user and left as it was, and the gradient stays modified.
    [[nodiscard]] bool save(Gradient* g);
    void saveModified();

    // Stops of one gradient.
    static int stopCount(const Gradient* g);
    static GradientStop* stopAt(const Gradient* g, int index);
    static GradientStop* previousStop(const Gradient* g, const GradientStop* s);
    // The stop whose segment holds the position: the first stop before it, the last at or after
    // the last stop.
    static GradientStop* findSegment(const Gradient* g, std::uint32_t position);
    static std::uint32_t interpolate(const GradientStop* s, std::uint32_t position);
    // A new stop at the position of the segment that starts at segmentStart; refused at a stop's
    // own place.
    static bool insertStop(Gradient* g, GradientStop* segmentStart, std::uint32_t position);
    static bool removeStop(Gradient* g, GradientStop* s);
    static bool deleteStop(Gradient* g, GradientStop* predecessor, GradientStop* s);
    static void sortStops(Gradient* g);
    // The colour at position of the range from..to, 0xTTBBGGRR; 0 when to < from.
    static std::uint32_t colorAt(const Gradient* g, std::uint32_t from, std::uint32_t to, std::uint32_t position);

    // Editing by gradient index; each does nothing without such a gradient.
    bool selectStopAt(int index, std::uint32_t position);
    bool selectMidpointAt(int index, std::uint32_t position);
    void moveSelectedStop(int index, std::uint32_t position);
    void moveSelectedMidpoint(int index, std::uint32_t position);

    // Draws the gradient into left..right-1, top..bottom-1 over a checkerboard where it is
    // transparent, through the tables (none: as it is).
    void draw(int index, HDC dc, int left, int top, int right, int bottom, const GammaTables* tables);

    // The name as names compare: ASCII letters lower-cased, other bytes as they are.
    static std::string lowerName(const std::string& name);

private:
    void sortByName();

    GFileName folder_;
    std::vector<Gradient*> list_;
    // The preview pixels, kept while the drawing size stays.
    std::vector<std::uint32_t> preview_;
    int previewWidth_ = 0, previewHeight_ = 0;
};
