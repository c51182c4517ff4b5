// The gradient library.
#include "ui/Gradients.h"

#include "imageio/loaders/SafeFileWriter.h"
#include "libs/GCL/GDirScan.h"
#include "libs/GCL/GFileLocations.h"
#include "libs/GCL/GSmallFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GUtf8.h"
#include "libs/GUI/GcSystemDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The gradient library: an owned, name-sorted list of gradients, each a singly linked list of
// stops. The stops hold 16-bit positions, a midpoint, a colour and a reserved word. Files of the
// form magic, stop count, then 12 bytes per stop are read from and written to the program's
// gradients folder. Editing calls find a segment, select a stop or midpoint near a position and
// move it, re-sorting stops as needed. draw turns one gradient into a DIB over a checkerboard for
// transparency.
constexpr int kMsgCannotOpenFile = 49624;
// The first four bytes of every gradient file. parse refuses data that does not begin with them,
// and serialize writes them first.
constexpr char kMagic[4] = {'P', 'G', 'R', 'D'};

std::uint32_t readWord(const unsigned char* p)
{
    // Little-endian: byte 0 is the lowest. putWord writes the same order, so a file written by
    // serialize reads back unchanged.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void putWord(std::string& out, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        out.push_back(char((v >> (8 * k)) & 0xFF));
}

// The absolute difference of two unsigned values, taken without wrapping below zero.
std::uint32_t distance(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

} // namespace

Gradient::~Gradient()
{
    // Frees every stop by walking the chain, keeping next before each delete.
    while (first) {
        GradientStop* next = first->next;
        delete first;
        first = next;
    }
}

// ---- The list ------------------------------------------------------------------------------------

// The program's gradients folder with its trailing "/"; "" when it cannot be made.
static GFileName programGradientsFolder()
{
    const GFileName path = filePathFor(GFileKind::Data, "gradients");
    // The trailing slash lets folder_ + name and folder_ + "*.pgr" form paths directly. An empty
    // result is passed through so that loadAll and save can tell there is no folder.
    return path.isEmpty() ? path : GFileName(path + "/");
}

Gradients::Gradients() : Gradients(programGradientsFolder()) {}

Gradients::Gradients(const GFileName& folder) : folder_(folder)
{
    // A folder without gradient files still yields a library of one gradient. The Default one is
    // marked modified, so saveModified writes it out.
    loadAll();
    if (list_.empty())
        append(newDefaultGradient());
}

Gradients::Gradients(const Gradients* source)
{
    // A null source leaves an empty library with no folder.
    if (!source)
        return;
    folder_ = source->folder_;
    // Deep copy: the new library owns clones of every gradient and its stops.
    for (const Gradient* g : source->list_)
        list_.push_back(cloneGradient(g));
}

Gradients::~Gradients()
{
    for (Gradient* g : list_)
        delete g;
}

Gradient* Gradients::at(int index) const
{
    // Null for any index outside 0..count()-1.
    return index >= 0 && index < count() ? list_[std::size_t(index)] : nullptr;
}

int Gradients::indexOf(const Gradient* g) const
{
    const auto it = std::find(list_.begin(), list_.end(), g);
    // Answers count() when g is not in the list.
    return int(it - list_.begin());
}

void Gradients::append(Gradient* g)
{
    if (!g)
        return;
    // The library takes ownership of g, and the re-sort may move g to any index.
    list_.push_back(g);
    sortByName();
}

Gradient* Gradients::removeAt(int index)
{
    // The removed gradient is handed back to the caller, who then owns it. Nothing is deleted
    // here.
    Gradient* g = at(index);
    if (g)
        list_.erase(list_.begin() + index);
    return g;
}

std::string Gradients::lowerName(const std::string& name)
{
    std::string lower = name;
    // Only ASCII letters are folded, so names sort case-insensitively by their bytes.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

void Gradients::sortByName()
{
    // Stable, so that equal names keep their order.
    std::stable_sort(list_.begin(), list_.end(),
                     [](const Gradient* a, const Gradient* b) { return lowerName(a->name) < lowerName(b->name); });
}

Gradient* Gradients::cloneGradient(const Gradient* g)
{
    if (!g)
        return nullptr;
    auto* copy = new Gradient;
    copy->name = g->name;
    // tail always points at the link to fill next, so the copy keeps the stops' order without a
    // second pass.
    GradientStop** tail = &copy->first;
    for (const GradientStop* s = g->first; s; s = s->next) {
        *tail = new GradientStop{s->position, s->midpoint, s->color, s->reserved, nullptr};
        tail = &(*tail)->next;
    }
    return copy;
}

Gradient* Gradients::newDefaultGradient()
{
    auto* g = new Gradient;
    g->name = "Default";
    // Two stops at the ends of the range, 0 and 0xFFFF, each with its midpoint halfway.
    g->first = new GradientStop{0, 0x8000, 0xFFFFFFFF, 0, nullptr};
    g->first->next = new GradientStop{0xFFFF, 0x8000, 0x00000000, 0, nullptr};
    g->modified = true;
    return g;
}

// ---- Files ---------------------------------------------------------------------------------------

void Gradients::loadAll()
{
    if (folder_.isEmpty())
        return;
    GDirScan scan(folder_ + "*.pgr", true);
    // Entries come in name order; the files read are sorted by their gradients' names after.
    for (; scan.hasEntry(); scan.findNext()) {
        const GFileName name = scan.fileName();
        // Directories, empty names and names beginning with '.' are skipped. A file that fails to
        // read or parse is passed over silently.
        if (scan.isDirectory() || name.isEmpty() || name.c_str()[0] == '.')
            continue;
        if (Gradient* g = loadFile(GString(folder_ + name).c_str()))
            list_.push_back(g);
    }
    sortByName();
}

Gradient* Gradients::loadFile(const char* fileName) const
{
    // The stops a file can hold are bounded by its size, so no more than that is ever read; a
    // pipe or device under a gradient's name is refused without waiting on it.
    constexpr std::uint64_t kMostBytes = std::min<std::uint64_t>(smallfile::kGradientCap, 8 + 12 * kMaxStops);
    std::string bytes;
    if (readSmallFile(fileName, kMostBytes, bytes) != GSmallFileRead::Read)
        return nullptr;
    // The gradient's name is the file name without its folder and its last four characters. For
    // example, gradients/Sunset.pgr gives "Sunset", and a name shorter than four characters gives
    // "".
    std::string name = fileName;
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    name.resize(name.size() >= 4 ? name.size() - 4 : 0);
    return parse(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), name);
}

Gradient* Gradients::parse(const unsigned char* data, std::size_t size, const std::string& name)
{
    if (!data || size < 8 || std::memcmp(data, kMagic, 4) != 0)
        return nullptr;
    // The count is read as a signed 32-bit value, so a word above 0x7FFFFFFF turns negative and is
    // refused by the check below. A file of two stops must hold at least 8 + 24 = 32 bytes.
    const std::int64_t n = std::int32_t(readWord(data + 4));
    // A gradient has at least one stop, and the file must hold every stop it claims.
    if (n < 1 || n > kMaxStops || std::int64_t(size) < 8 + 12 * n)
        return nullptr;
    auto* g = new Gradient;
    g->name = utf8Prefix(name, std::int32_t(kMaxNameCharacters));
    GradientStop** tail = &g->first;
    for (std::int64_t k = 0; k < n; ++k) {
        const unsigned char* p = data + 8 + 12 * k;
        // The low 16 bits of a stop's first word are its position and the high 16 its midpoint,
        // followed by the colour word and the reserved word.
        const std::uint32_t word = readWord(p);
        *tail = new GradientStop{word & 0xFFFF, word >> 16, readWord(p + 4), readWord(p + 8), nullptr};
        tail = &(*tail)->next;
    }
    return g;
}

std::string Gradients::serialize(const Gradient* g)
{
    std::string out(kMagic, 4);
    // The count comes from walking the stops, so it always matches the records that follow. A null
    // gradient writes the magic and a count of 0.
    putWord(out, std::uint32_t(stopCount(g)));
    for (const GradientStop* s = g ? g->first : nullptr; s; s = s->next) {
        putWord(out, (s->midpoint << 16) | (s->position & 0xFFFF));
        putWord(out, s->color);
        putWord(out, s->reserved);
    }
    return out;
}

GFileName Gradients::fileNameOf(const Gradient* g) const
{
    // The file is named after the gradient itself, so a renamed gradient is saved to a new file.
    return g ? GFileName(folder_ + g->name.c_str() + ".pgr") : GFileName();
}

bool Gradients::save(Gradient* g)
{
    if (!g)
        return false;
    const GFileName path = fileNameOf(g);
    // The old file is replaced only once the new one is written whole.
    SafeFileWriter writer(path.c_str());
    // Only these two failures show the message. A failure to open, write or commit the temporary
    // file returns false without one.
    if (folder_.isEmpty() || !writer.begin()) {
        (void)messageBox(LoadRStrG(kMsgCannotOpenFile).replaceAll("%s", path), 0, 2, false);
        return false;
    }
    const std::string bytes = serialize(g);
    FILE* f = std::fopen(writer.tempName().c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written || !writer.commit())
        return false;
    // The flag is cleared only after the commit succeeds, so a failed save is tried again by the
    // next saveModified.
    g->modified = false;
    return true;
}

void Gradients::saveModified()
{
    for (Gradient* g : list_)
        if (g->modified)
            (void)save(g);
}

// ---- Stops ---------------------------------------------------------------------------------------

int Gradients::stopCount(const Gradient* g)
{
    int n = 0;
    for (const GradientStop* s = g ? g->first : nullptr; s; s = s->next)
        ++n;
    return n;
}

GradientStop* Gradients::stopAt(const Gradient* g, int index)
{
    if (index < 0)
        return nullptr;
    GradientStop* s = g ? g->first : nullptr;
    // Walks index links, giving null past the last stop.
    for (; s && index > 0; --index)
        s = s->next;
    return s;
}

GradientStop* Gradients::previousStop(const Gradient* g, const GradientStop* s)
{
    if (!g || !s)
        return nullptr;
    for (GradientStop* p = g->first; p; p = p->next)
        if (p->next == s)
            return p;
    return nullptr;
}

GradientStop* Gradients::findSegment(const Gradient* g, std::uint32_t position)
{
    if (!g || !g->first)
        return nullptr;
    GradientStop* s = g->first;
    // A position before the first stop belongs to the first stop. One at or past the last stop
    // belongs to the last, and any other to the stop that begins its segment.
    if (position < s->position)
        return s;
    for (; s->next; s = s->next)
        if (s->position <= position && position < s->next->position)
            return s;
    return s;
}

std::uint32_t Gradients::interpolate(const GradientStop* s, std::uint32_t position)
{
    if (!s)
        return 0;
    if (position <= s->position || !s->next)
        return s->color;
    const GradientStop* n = s->next;
    const std::uint32_t width = n->position - s->position;
    // rel is the position's place within the segment scaled to 0..0xFFFF. A segment of zero width
    // counts every position as halfway.
    const std::uint32_t rel = width == 0 ? 0x7FFF : (position - s->position) * 0xFFFF / width;
    const std::uint32_t m = s->midpoint;
    std::uint32_t w;
    // The midpoint is where the mix reaches one half. With m = 0x8000, a rel of 0x4000 gives w =
    // 0x4000, a quarter of the way. With m = 0x2000, a rel of 0x2000 already gives w = 0x8000.
    if (rel <= m)
        w = m == 0 ? 0 : rel * 0x8000 / m;
    else
        w = m == 0xFFFF ? 0x10000 : 0x8000 + (rel - m) * 0x8000 / (0xFFFF - m);
    // A position past the next stop mixes no further than the next colour.
    w = std::min<std::uint32_t>(w, 0x10000);
    std::uint32_t out = 0;
    // All four bytes are mixed, the top one included, with w out of 0x10000 taken from the next
    // stop's colour.
    for (int k = 0; k < 32; k += 8) {
        const std::uint32_t a = (s->color >> k) & 0xFF, b = (n->color >> k) & 0xFF;
        out |= ((a * (0x10000 - w) + b * w) >> 16) << k;
    }
    return out;
}

bool Gradients::insertStop(Gradient* g, GradientStop* segmentStart, std::uint32_t position)
{
    if (!g || !segmentStart || position == segmentStart->position)
        return false;
    // Only the first stop can take a new stop before it. Any other segment start needs a position
    // past its own.
    if (position < segmentStart->position && segmentStart != g->first)
        return false;
    if (position < segmentStart->position) {
        // Before the first stop: the first stop moves there with its colour, and a new stop of
        // the same colour takes its old place.
        GradientStop* first = g->first;
        // The copy keeps the old place and colour, so the span from the new first position to the
        // old one is a single flat colour.
        first->next = new GradientStop{first->position, 0x7FFF, first->color, 0, first->next};
        first->position = position;
        g->selectedStop = first;
    } else {
        // The new stop takes the colour the gradient already had at that place, so the look of the
        // gradient barely changes. Both halves of the split segment get their midpoints reset to
        // halfway.
        auto* s = new GradientStop{position, 0x7FFF, interpolate(segmentStart, position), 0, segmentStart->next};
        segmentStart->next = s;
        segmentStart->midpoint = 0x7FFF;
        g->selectedStop = s;
    }
    g->modified = true;
    return true;
}

bool Gradients::removeStop(Gradient* g, GradientStop* s)
{
    if (!g || !s)
        return false;
    GradientStop* predecessor = previousStop(g, s);
    // A stop of another gradient is none of this one's.
    if (!predecessor && s != g->first)
        return false;
    return deleteStop(g, predecessor, s);
}

bool Gradients::deleteStop(Gradient* g, GradientStop* predecessor, GradientStop* s)
{
    // A gradient with a single stop keeps it.
    if (!g || !s || !g->first || !g->first->next)
        return false;
    if (predecessor) {
        if (predecessor->next != s)
            return false;
        predecessor->next = s->next;
        // The merged segment gets its midpoint reset to halfway.
        predecessor->midpoint = 0x7FFF;
    } else {
        if (g->first != s)
            return false;
        g->first = s->next;
    }
    // The selection pointers are cleared so they never point at a freed stop.
    if (g->selectedStop == s)
        g->selectedStop = nullptr;
    if (g->selectedMidpoint == s)
        g->selectedMidpoint = nullptr;
    delete s;
    g->modified = true;
    return true;
}

void Gradients::sortStops(Gradient* g)
{
    if (!g)
        return;
    std::vector<GradientStop*> stops;
    for (GradientStop* s = g->first; s; s = s->next)
        stops.push_back(s);
    // Stable: stops at one place keep their order, as neighbours exchanged only when the second
    // lies strictly before the first.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientStop* a, const GradientStop* b) { return a->position < b->position; });
    // Relinks the sorted stops in place, so no stop is copied or freed and the selection pointers
    // stay valid.
    for (std::size_t i = 0; i < stops.size(); ++i)
        stops[i]->next = i + 1 < stops.size() ? stops[i + 1] : nullptr;
    g->first = stops.empty() ? nullptr : stops.front();
}

std::uint32_t Gradients::colorAt(const Gradient* g, std::uint32_t from, std::uint32_t to, std::uint32_t position)
{
    if (to < from)
        return 0;
    // A position of 0x80000000 or more counts as a negative value and is clamped to from.
    if (position < from || position >= 0x80000000u)
        position = from;
    else if (position > to)
        position = to;
    const std::uint32_t places = to - from + 1;
    // A range of every 32-bit value has no place count that fits; it maps like the widest one.
    const std::uint32_t rel = places == 0 ? (position - from) / 0x10000 : (position - from) * 0xFFFF / places;
    return g ? interpolate(findSegment(g, rel), rel) : 0;
}

// ---- Editing -------------------------------------------------------------------------------------

bool Gradients::selectStopAt(int index, std::uint32_t position)
{
    Gradient* g = at(index);
    GradientStop* s = findSegment(g, position);
    if (!s)
        return false;
    GradientStop* hit = nullptr;
    // At or before the first stop, only the first stop can be hit. Between stops, the nearer end
    // of the segment wins. Either way it must lie within 800 places.
    if (position <= g->first->position) {
        if (distance(position, g->first->position) < 800)
            hit = g->first;
    } else {
        const std::uint32_t ds = distance(position, s->position);
        // With no next stop, dn is larger than any ds, so the segment's own stop is the candidate.
        const std::uint32_t dn = s->next ? distance(s->next->position, position) : 0x1FFFF;
        if (ds < dn) {
            if (ds < 800)
                hit = s;
        } else if (dn < 800) {
            hit = s->next;
        }
    }
    // A miss clears the selection and still answers true, since a segment was found.
    g->selectedStop = hit;
    return true;
}

bool Gradients::selectMidpointAt(int index, std::uint32_t position)
{
    Gradient* g = at(index);
    GradientStop* s = findSegment(g, position);
    if (!s || !s->next)
        return false;
    const std::uint32_t width = s->next->position - s->position;
    // A segment of zero width selects its midpoint from anywhere.
    if (width == 0) {
        g->selectedMidpoint = s;
        return true;
    }
    const std::uint32_t tolerance = 52428000 / width;   // 800 places of 0xFFFF, whatever the width
    const std::uint32_t rel = position < s->position ? 0 : (position - s->position) * 0xFFFF / width;
    g->selectedMidpoint = distance(s->midpoint, rel) < tolerance ? s : nullptr;
    return true;
}

void Gradients::moveSelectedStop(int index, std::uint32_t position)
{
    Gradient* g = at(index);
    if (!g)
        return;
    if (GradientStop* s = g->selectedStop) {
        // Moving to the same place leaves the gradient unmarked. Otherwise the stops are
        // re-sorted, since the moved stop may pass its neighbours.
        if (s->position == position)
            return;
        s->position = position;
        sortStops(g);
    }
    // The gradient is marked modified even when no stop is selected.
    g->modified = true;
}

void Gradients::moveSelectedMidpoint(int index, std::uint32_t position)
{
    Gradient* g = at(index);
    if (!g)
        return;
    GradientStop* s = g->selectedMidpoint;
    if (s && s->next) {
        // The midpoint is stored relative to its segment, so positions outside the segment pin it
        // to either end.
        if (position <= s->position)
            s->midpoint = 0;
        else if (position >= s->next->position)
            s->midpoint = 0xFFFF;
        else
            s->midpoint = (position - s->position) * 0xFFFF / (s->next->position - s->position);
    }
    g->modified = true;
}

// ---- Drawing -------------------------------------------------------------------------------------

void Gradients::draw(int index, HDC dc, int left, int top, int right, int bottom, const GammaTables* tables)
{
    const Gradient* g = at(index);
    const int w = right - left, h = bottom - top;
    if (!g || !dc || w <= 0 || h <= 0)
        return;
    // The pixel buffer is reused while the size stays the same, and reallocated only when the
    // rectangle changes size.
    if (w != previewWidth_ || h != previewHeight_) {
        previewWidth_ = w;
        previewHeight_ = h;
        preview_.assign(std::size_t(w) * std::size_t(h), 0);
    }
    static const GammaTables identity = [] {
        GammaTables t;
        for (int i = 0; i < 256; ++i)
            t.red[i] = t.green[i] = t.blue[i] = std::uint8_t(i);
        return t;
    }();
    const GammaTables& t = tables ? *tables : identity;
    for (int i = 0; i < w; ++i) {
        const std::uint32_t c = colorAt(g, 0, std::uint32_t(w - 1), std::uint32_t(i));
        // Colours are laid out with red in the low byte, blue in the third and transparency in the
        // top byte, and the gamma tables correct each channel on its own.
        const std::uint32_t red = t.red[c & 0xFF], green = t.green[(c >> 8) & 0xFF], blue = t.blue[(c >> 16) & 0xFF];
        const std::uint32_t transparency = c >> 24;
        // Rows count from the bottom of the rectangle, as the checkerboard's squares do.
        for (int j = 0; j < h; ++j) {
            std::uint32_t pixel;
            if (transparency == 0) {
                pixel = red << 16 | green << 8 | blue;
            } else {
                // Squares of 8 pixels alternate between 255 and 136. A transparency of 255 shows
                // only the square, and 128 over a value of 0 on a light square gives 128 * 255 /
                // 255 = 128.
                const std::uint32_t k = ((i & 8) ^ (j & 8)) ? 255 : 136;
                auto mix = [&](std::uint32_t v) { return (k * transparency + (255 - transparency) * v) / 255; };
                pixel = mix(red) << 16 | mix(green) << 8 | mix(blue);
            }
            preview_[std::size_t(j) * std::size_t(w) + std::size_t(i)] = pixel;
        }
    }
    BITMAPINFO info;
    info.bmiHeader.biWidth = w;
    // A positive height makes rows bottom-up, so preview_ row 0 is drawn at the bottom of the
    // rectangle.
    info.bmiHeader.biHeight = h;   // bottom row first
    StretchDIBits(dc, left, top, w, h, 0, 0, w, h, preview_.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}
