// The skin model: descriptions, phase sets and skins cut from their images.
#include "libs/GUI/SkinModel.h"

#include "imageio/loaders/GImageFormat.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GUI/GuiContext.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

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

// ---- Text forms -------------------------------------------------------------------------------

bool SkinImage::holds(const GRect& r) const
{
    return pixels && r.left < r.right && r.top < r.bottom && r.left >= 0 && r.top >= 0 && r.right <= width &&
           r.bottom <= height;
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

// Reads "(w,h):(x1,y1)..." with up to maxPositions positions into size and positions; answers the
// number of complete positions read, 0 when the text does not fit.
int readPhases(const char* text, int maxPositions, int& w, int& h, int (&xy)[10])
{
    if (!text)
        return 0;
    int n = 0;
    if (maxPositions == 5)
        n = std::sscanf(text, "(%d,%d):(%d,%d)(%d,%d)(%d,%d)(%d,%d)(%d,%d)", &w, &h, &xy[0], &xy[1], &xy[2],
                        &xy[3], &xy[4], &xy[5], &xy[6], &xy[7], &xy[8], &xy[9]);
    else
        n = std::sscanf(text, "(%d,%d):(%d,%d)(%d,%d)", &w, &h, &xy[0], &xy[1], &xy[2], &xy[3]);
    if (n < 4 || n % 2 != 0)
        return 0;
    return (n - 2) / 2;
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
    int w = 0, h = 0;
    int xy[10] = {};
    const int positions = readPhases(text, 5, w, h, xy);
    if (positions == 0)
        return false;
    GRect rects[GButtonPhases::kPhases];
    for (int i = 0; i < GButtonPhases::kPhases; ++i) {
        rects[i] = i < positions ? phaseRect(w, h, xy[2 * i], xy[2 * i + 1]) : phaseRect(w, h, 0, 0);
        if (!image.holds(rects[i]))
            return false;
    }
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
    int w = 0, h = 0;
    int xy[10] = {};
    const int positions = readPhases(text, 2, w, h, xy);
    if (positions == 0)
        return false;
    const GRect active = phaseRect(w, h, xy[0], xy[1]);
    const GRect inactive = positions > 1 ? phaseRect(w, h, xy[2], xy[3]) : phaseRect(w, h, 0, 0);
    if (!image.holds(active) || !image.holds(inactive))
        return false;
    auto made = std::make_unique<GBorderPhases>();
    made->active = image.cut(active);
    made->inactive = image.cut(inactive);
    set = made.release();
    return true;
}

bool ParseBorderPhases(const TiXmlElement& element, const SkinImage& image, GBorderPhases*& set)
{
    return ParseBorderPhasesText(entryText(element), image, set);
}

// ---- GSkin ------------------------------------------------------------------------------------

namespace {

// Stores value under name, replacing (and deleting) an earlier entry of the same name.
template <class Map, class Value>
void replaceEntry(Map& map, const char* name, Value* value)
{
    auto [it, inserted] = map.try_emplace(GString(name), value);
    if (!inserted) {
        delete it->second;
        it->second = value;
    }
}

// Calls f(element, text) for each child element of the first top-level section of that name.
template <class F>
void forEachEntry(const GSkinDescriptor& descriptor, const char* section, F f)
{
    const TiXmlElement* sectionElement = descriptor.FirstChildElement(section);
    if (!sectionElement)
        return;
    for (const TiXmlElement* e = sectionElement->FirstChildElement(); e; e = e->NextSiblingElement())
        f(*e);
}

} // namespace

GSkin::GSkin(const GSkinDescriptor& descriptor, GStream& imageStream)
{
    LoaderSrv* loader = guiContext().loaderSrv;
    if (!loader)
        throw std::logic_error("skins need the loader service in the toolkit context");
    PM::Picture* loaded = nullptr;
    if (loader->loadFromStream(imageStream, GFormat::JPG, loaded) != kLoadDone || !loaded)
        return;
    const std::unique_ptr<PM::Picture> picture(loaded);
    const PM::Layer* layer = picture->layerCount() > 0 ? picture->layer(0) : nullptr;
    const PixMapARGB32* map = layer ? layer->pixMap(false) : nullptr;
    if (!map)
        return;
    const SkinImage image{map->data(), map->width(), map->height()};

    forEachEntry(descriptor, "IntValues", [&](const TiXmlElement& e) {
        if (const char* text = entryText(e))
            intValues[GString(e.Value())] = static_cast<int>(std::atol(text));
    });
    forEachEntry(descriptor, "Snippets", [&](const TiXmlElement& e) {
        GRect r;
        if (ParseSnippet(e, r) && image.holds(r))
            replaceEntry(snippets, e.Value(), image.cut(r));
    });
    forEachEntry(descriptor, "ButtonPhases", [&](const TiXmlElement& e) {
        GButtonPhases* set = nullptr;
        if (ParseButtonPhases(e, image, set))
            replaceEntry(buttonPhases, e.Value(), set);
    });
    forEachEntry(descriptor, "BorderPhases", [&](const TiXmlElement& e) {
        GBorderPhases* set = nullptr;
        if (ParseBorderPhases(e, image, set))
            replaceEntry(borderPhases, e.Value(), set);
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
