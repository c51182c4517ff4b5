// The skin model: descriptions, phase sets and skins cut from their images.
#include "libs/GUI/SkinModel.h"

#include "imageio/loaders/JPGLoader.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GExNoMemory.h"
#include "libs/GUI/GuiContext.h"

#include <tinyxml.h>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

// ---- Phase sets and maps ------------------------------------------------------------------------

GButtonPhases::GButtonPhases(const GButtonPhases& other)
{
    for (int i = 0; i < kPhases; ++i)
        phase[i] = other.phase[i] ? GBitmap::createCopy(*other.phase[i]) : nullptr;
}

GButtonPhases::~GButtonPhases()
{
    for (GBitmap* p : phase)
        delete p;
}

GButtonPhases* GButtonPhases::clone(const GButtonPhases* set)
{
    return set ? new GButtonPhases(*set) : nullptr;
}

GBorderPhases::~GBorderPhases()
{
    delete active;
    delete inactive;
}

SnippedMap::~SnippedMap()
{
    for (auto& entry : *this)
        delete entry.second;
}

GButtonPhasesMap::~GButtonPhasesMap()
{
    for (auto& entry : *this)
        delete entry.second;
}

GBorderPhasesMap::~GBorderPhasesMap()
{
    for (auto& entry : *this)
        delete entry.second;
}

// ---- Part memory ------------------------------------------------------------------------------

namespace {
// Parts start on 16-byte boundaries: 4 words.
constexpr std::int64_t kPartAlignWords = 4;

std::int64_t alignedWords(std::int64_t words)
{
    return (words + kPartAlignWords - 1) / kPartAlignWords * kPartAlignWords;
}
} // namespace

SkinPartStore::SkinPartStore(std::size_t minBlockBytes) : minBlockBytes_(minBlockBytes) {}

SkinPartStore::~SkinPartStore()
{
    for (const Block& b : blocks_)
        std::free(b.bytes);
}

namespace {
// Blocks of this size or more start on a large-page boundary and ask for large pages.
constexpr std::size_t kLargePage = std::size_t(2) << 20;
} // namespace

std::uint32_t* SkinPartStore::take(std::int64_t words)
{
    // Far beyond any skin; keeps the byte counts small.
    if (words < 0 || words > (std::int64_t(1) << 28))
        throw GExNoMemory();
    const std::size_t bytes = std::size_t(alignedWords(std::max<std::int64_t>(words, 1))) * 4;
    if (blocks_.empty() || blocks_.back().size - used_ < bytes) {
        const std::size_t size = std::max(bytes, minBlockBytes_);
        void* block = nullptr;
        if (posix_memalign(&block, size >= kLargePage ? kLargePage : 64, size) != 0)
            throw GExNoMemory();
        // Only a hint: fresh memory then faults in a few large pages; memory the allocator had
        // already handed out before stays as it is.
        if (size >= kLargePage)
            (void)madvise(block, size / kLargePage * kLargePage, MADV_HUGEPAGE);
        blocks_.push_back(Block{static_cast<std::uint8_t*>(block), size});
        used_ = 0;
    }
    auto* room = reinterpret_cast<std::uint32_t*>(blocks_.back().bytes + used_);
    used_ += bytes;
    return room;
}

void SkinPartStore::giveBack(const std::uint32_t* room, std::int64_t words)
{
    if (blocks_.empty() || !room)
        return;
    const std::size_t bytes = std::size_t(alignedWords(std::max<std::int64_t>(words, 1))) * 4;
    const auto* start = blocks_.back().bytes + (used_ >= bytes ? used_ - bytes : 0);
    if (used_ >= bytes && reinterpret_cast<const std::uint8_t*>(room) == start)
        used_ -= bytes;
}

// ---- Text forms -------------------------------------------------------------------------------

namespace {

// Whether the rectangle has area and lies wholly inside an image of width x height.
bool fits(const GRect& r, int width, int height)
{
    return r.left < r.right && r.top < r.bottom && r.left >= 0 && r.top >= 0 && r.right <= width &&
           r.bottom <= height;
}

} // namespace

bool SkinImage::holds(const GRect& r) const
{
    return pixels && fits(r, width, height);
}

GBitmap* SkinImage::cut(const GRect& r) const
{
    return new GBitmap(pixels, width, height, r);
}

namespace {

// The text of the element's first node, or null when that node is no text.
const char* entryText(const TiXmlElement& element)
{
    const TiXmlNode* first = element.FirstChild();
    const TiXmlText* text = first ? first->ToText() : nullptr;
    return text ? text->Value() : nullptr;
}

// The phase rectangle of size w x h at (x, y), computed without overflow: a rectangle that cannot
// be represented is returned empty, which no image holds.
GRect phaseRect(int w, int h, int x, int y)
{
    const long long r = static_cast<long long>(x) + w;
    const long long b = static_cast<long long>(y) + h;
    if (r > 0x7fffffff || b > 0x7fffffff || r < -0x7fffffffLL || b < -0x7fffffffLL)
        return GRect(0, 0, 0, 0);
    return GRect(x, y, static_cast<int>(r), static_cast<int>(b));
}

// Reads "(w,h):(x1,y1)..." with up to N positions into the N phase rectangles (a missing position
// is (0,0)); false when the text does not fit or a rectangle leaves an image of width x height.
template <int N>
bool phaseRects(const char* text, int width, int height, GRect (&rects)[N])
{
    static_assert(N == 2 || N == 5);
    if (!text)
        return false;
    int w = 0, h = 0;
    int xy[10] = {};
    int n = 0;
    if (N == 5)
        n = std::sscanf(text, "(%d,%d):(%d,%d)(%d,%d)(%d,%d)(%d,%d)(%d,%d)", &w, &h, &xy[0], &xy[1], &xy[2],
                        &xy[3], &xy[4], &xy[5], &xy[6], &xy[7], &xy[8], &xy[9]);
    else
        n = std::sscanf(text, "(%d,%d):(%d,%d)(%d,%d)", &w, &h, &xy[0], &xy[1], &xy[2], &xy[3]);
    if (n < 4 || n % 2 != 0)
        return false;
    const int positions = (n - 2) / 2;
    for (int i = 0; i < N; ++i) {
        rects[i] = i < positions ? phaseRect(w, h, xy[2 * i], xy[2 * i + 1]) : phaseRect(w, h, 0, 0);
        if (!fits(rects[i], width, height))
            return false;
    }
    return true;
}

} // namespace

bool ParseSnippetText(const char* text, GRect& rect)
{
    int l = 0, t = 0, r = 0, b = 0;
    if (!text || std::sscanf(text, "(%d,%d,%d,%d)", &l, &t, &r, &b) != 4)
        return false;
    if (l >= r || t >= b)
        return false;
    rect = GRect(l, t, r, b);
    return true;
}

bool ParseSnippet(const TiXmlElement& element, GRect& rect)
{
    return ParseSnippetText(entryText(element), rect);
}

bool ParseButtonPhasesText(const char* text, const SkinImage& image, GButtonPhases*& set)
{
    GRect rects[GButtonPhases::kPhases];
    if (!image.pixels || !phaseRects(text, image.width, image.height, rects))
        return false;
    auto made = std::make_unique<GButtonPhases>();
    for (int i = 0; i < GButtonPhases::kPhases; ++i)
        made->phase[i] = image.cut(rects[i]);
    set = made.release();
    return true;
}

bool ParseButtonPhases(const TiXmlElement& element, const SkinImage& image, GButtonPhases*& set)
{
    return ParseButtonPhasesText(entryText(element), image, set);
}

bool ParseBorderPhasesText(const char* text, const SkinImage& image, GBorderPhases*& set)
{
    GRect rects[2];
    if (!image.pixels || !phaseRects(text, image.width, image.height, rects))
        return false;
    auto made = std::make_unique<GBorderPhases>();
    made->active = image.cut(rects[0]);
    made->inactive = image.cut(rects[1]);
    set = made.release();
    return true;
}

bool ParseBorderPhases(const TiXmlElement& element, const SkinImage& image, GBorderPhases*& set)
{
    return ParseBorderPhasesText(entryText(element), image, set);
}

// ---- GSkin ------------------------------------------------------------------------------------

namespace {

// Calls f(element) for each child element of the first top-level section of that name.
template <class F>
void forEachEntry(const GSkinDescriptor& descriptor, const char* section, F f)
{
    const TiXmlElement* sectionElement = descriptor.FirstChildElement(section);
    if (!sectionElement)
        return;
    for (const TiXmlElement* e = sectionElement->FirstChildElement(); e; e = e->NextSiblingElement())
        f(*e);
}

// Cuts a skin's parts out of its image while the image is decoded, so that the image is never
// held whole. Once the size is known, every entry of the description that fits is planned (a
// later entry of a name replaces an earlier one) and its bitmaps are made; rows that a part spans
// whole are decoded straight into that part, the others into a small band, and each part copies
// its piece of every row as the row arrives. The parts are the skin's only when the decode
// succeeds; otherwise they are freed with the cutter.
class SkinCutter final : public JpegRowSink {
public:
    SkinCutter(const GSkinDescriptor& descriptor, SkinPartStore& store) : descriptor_(descriptor), store_(store) {}
    // Parts not handed over go with the maps (their bitmaps never free borrowed pixels); their
    // room goes back to the store.
    ~SkinCutter() override { store_.giveBack(room_, roomWords_); }

    bool begin(std::uint32_t width, std::uint32_t height) override
    {
        width_ = static_cast<int>(width);
        const int h = static_cast<int>(height);
        std::map<GString, GRect> snippetPlan;
        std::map<GString, std::array<GRect, GButtonPhases::kPhases>> buttonPlan;
        std::map<GString, std::array<GRect, 2>> borderPlan;
        forEachEntry(descriptor_, "Snippets", [&](const TiXmlElement& e) {
            GRect r;
            if (ParseSnippet(e, r) && fits(r, width_, h))
                snippetPlan[GString(e.Value())] = r;
        });
        forEachEntry(descriptor_, "ButtonPhases", [&](const TiXmlElement& e) {
            GRect rects[GButtonPhases::kPhases];
            if (phaseRects(entryText(e), width_, h, rects))
                std::copy(std::begin(rects), std::end(rects), buttonPlan[GString(e.Value())].begin());
        });
        forEachEntry(descriptor_, "BorderPhases", [&](const TiXmlElement& e) {
            GRect rects[2];
            if (phaseRects(entryText(e), width_, h, rects))
                std::copy(std::begin(rects), std::end(rects), borderPlan[GString(e.Value())].begin());
        });

        // One piece of the store for all parts, each part on its own aligned stretch of it.
        auto words = [](const GRect& r) { return alignedWords(std::int64_t(r.right - r.left) * (r.bottom - r.top)); };
        std::int64_t total = 0;
        for (const auto& [name, r] : snippetPlan)
            total += words(r);
        for (const auto& [name, rects] : buttonPlan)
            for (const GRect& r : rects)
                total += words(r);
        for (const auto& [name, rects] : borderPlan)
            for (const GRect& r : rects)
                total += words(r);
        room_ = store_.take(total);
        roomWords_ = total;
        free_ = room_;

        for (const auto& [name, r] : snippetPlan)
            snippets_.emplace(name, part(r));
        for (const auto& [name, rects] : buttonPlan) {
            auto* set = new GButtonPhases();
            buttonPhases_.emplace(name, set);
            for (int i = 0; i < GButtonPhases::kPhases; ++i)
                set->phase[i] = part(rects[i]);
        }
        for (const auto& [name, rects] : borderPlan) {
            auto* set = new GBorderPhases();
            borderPhases_.emplace(name, set);
            set->active = part(rects[0]);
            set->inactive = part(rects[1]);
        }

        std::stable_sort(pieces_.begin(), pieces_.end(),
                         [](const Piece& a, const Piece& b) { return a.rect.top < b.rect.top; });
        direct_.assign(height, nullptr);
        for (const Piece& p : pieces_)
            if (p.rect.left == 0 && p.rect.right == width_)
                for (int y = p.rect.top; y < p.rect.bottom; ++y)
                    if (!direct_[y])
                        direct_[y] = p.bits + std::int64_t(y - p.rect.top) * width_;
        band_.resize(std::size_t(width_) * kBandRows);
        return true;
    }

    std::uint32_t* row(std::uint32_t y) override
    {
        return direct_[y] ? direct_[y] : band_.data() + std::size_t(y % kBandRows) * width_;
    }

    void rowsDone(std::uint32_t first, std::uint32_t count) override
    {
        for (std::uint32_t y = first; y < first + count; ++y) {
            const std::uint32_t* source = row(y);
            const int iy = static_cast<int>(y);
            while (next_ < pieces_.size() && pieces_[next_].rect.top <= iy)
                active_.push_back(&pieces_[next_++]);
            for (const Piece* p : active_) {
                const int w = p->rect.right - p->rect.left;
                std::uint32_t* target = p->bits + std::int64_t(iy - p->rect.top) * w;
                if (target != source + p->rect.left)
                    std::memcpy(target, source + p->rect.left, std::size_t(w) * 4);
            }
            std::erase_if(active_, [iy](const Piece* p) { return p->rect.bottom <= iy + 1; });
        }
    }

    // Gives the skin its parts; its maps must be empty.
    void handOver(GSkin& skin)
    {
        skin.snippets.swap(snippets_);
        skin.buttonPhases.swap(buttonPhases_);
        skin.borderPhases.swap(borderPhases_);
        room_ = nullptr;
    }

private:
    static constexpr std::uint32_t kBandRows = 16;

    // Where a part's pixels go and which rectangle of the image they come from.
    struct Piece {
        std::uint32_t* bits;
        GRect rect;
    };

    // A new bitmap for the rectangle over the next stretch of the room, filled as the image is
    // decoded.
    GBitmap* part(const GRect& r)
    {
        const int w = r.right - r.left, h = r.bottom - r.top;
        auto* bitmap = new GBitmap(w, h, free_);
        free_ += alignedWords(std::int64_t(w) * h);
        pieces_.push_back({bitmap->getBits(), r});
        return bitmap;
    }

    const GSkinDescriptor& descriptor_;
    SkinPartStore& store_;
    std::uint32_t* room_ = nullptr;            // the store's piece for all parts
    std::int64_t roomWords_ = 0;
    std::uint32_t* free_ = nullptr;            // the next unused word of the room
    int width_ = 0;
    SnippedMap snippets_;
    GButtonPhasesMap buttonPhases_;
    GBorderPhasesMap borderPhases_;
    std::vector<Piece> pieces_;                // by top row
    std::vector<std::uint32_t*> direct_;       // per image row: the part row it decodes into, if any
    std::vector<std::uint32_t> band_;          // the rows no part spans whole
    std::size_t next_ = 0;                     // the first piece not yet reached
    std::vector<const Piece*> active_;         // the pieces the current row crosses
};

} // namespace

GSkin::GSkin(const GSkinDescriptor& descriptor, GStream& imageStream, std::shared_ptr<SkinPartStore> store)
    : partStore(store ? std::move(store) : std::make_shared<SkinPartStore>())
{
    if (!guiContext().loaderSrv)
        throw std::logic_error("skins need the loader service in the toolkit context");
    build(descriptor, imageStream);
}

GSkin::GSkin(const GSkinDescriptor& descriptor, GStream& imageStream, std::shared_ptr<SkinPartStore> store,
             WithoutContext)
    : partStore(store ? std::move(store) : std::make_shared<SkinPartStore>())
{
    build(descriptor, imageStream);
}

void GSkin::build(const GSkinDescriptor& descriptor, GStream& imageStream)
{
    SkinCutter cutter(descriptor, *partStore);
    if (LoaderSrv::decodeJpegRows(imageStream, cutter) != kLoadDone)
        return;
    cutter.handOver(*this);
    forEachEntry(descriptor, "IntValues", [&](const TiXmlElement& e) {
        if (const char* text = entryText(e))
            intValues[GString(e.Value())] = static_cast<int>(std::atol(text));
    });
}

// Snippets first, then button sets, then border sets.
GSkin::~GSkin()
{
    for (auto& entry : snippets)
        delete entry.second;
    snippets.clear();
    for (auto& entry : buttonPhases)
        delete entry.second;
    buttonPhases.clear();
    for (auto& entry : borderPhases)
        delete entry.second;
    borderPhases.clear();
}

int GSkin::getIntValue(const GString& name) const
{
    return intValues.valueOr(name, 0);
}

GBitmap* GSkin::getSnippet(const GString& name) const
{
    return snippets.valueOr(name, nullptr);
}

GButtonPhases* GSkin::getButtonPhases(const GString& name) const
{
    return buttonPhases.valueOr(name, nullptr);
}

GBorderPhases* GSkin::getBorderPhases(const GString& name) const
{
    return borderPhases.valueOr(name, nullptr);
}
