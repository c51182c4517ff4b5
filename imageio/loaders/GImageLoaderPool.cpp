// The loader pool and the one list of the formats' loader classes.
#include "imageio/loaders/GImageLoaderPool.h"

#include "imageio/loaders/GImage.h"
#include "imageio/loaders/GImageLoader.h"
#include "imageio/loaders/GImageLoaderBMP.h"
#include "imageio/loaders/GImageLoaderGIF.h"
#include "imageio/loaders/GImageLoaderICO.h"
#include "imageio/loaders/GImageLoaderJPG.h"
#include "imageio/loaders/GImageLoaderLBM.h"
#include "imageio/loaders/GImageLoaderPCD.h"
#include "imageio/loaders/GImageLoaderPCX.h"
#include "imageio/loaders/GImageLoaderPNG.h"
#include "imageio/loaders/GImageLoaderPNM.h"
#include "imageio/loaders/GImageLoaderPSD.h"
#include "imageio/loaders/GImageLoaderPVI.h"
#include "imageio/loaders/GImageLoaderRAS.h"
#include "imageio/loaders/GImageLoaderTGA.h"
#include "imageio/loaders/GImageLoaderTIF.h"
#include "imageio/loaders/GImageLoaderTVB.h"
#include "imageio/loaders/GImageLoaderWMF.h"

#include <cctype>
#include <string>

// The one list of loader classes by format id. A format without a case here is not registered.
static GImageLoader* constructLoader(GImageFormat format) {
    // Each call returns a new loader the caller must delete. The pool keeps one instance per
    // format, and createLoader asks for another.
    switch (format) {
    case GFormat::BMP: return new GImageLoaderBMP;
    case GFormat::WMF: return new GImageLoaderWMF;
    case GFormat::ICO: return new GImageLoaderICO;
    case GFormat::GIF: return new GImageLoaderGIF;
    case GFormat::JPG: return new GImageLoaderJPG;
    case GFormat::TVB: return new GImageLoaderTVB;
    case GFormat::PVI: return new GImageLoaderPVI;
    case GFormat::PCD: return new GImageLoaderPCD;
    case GFormat::PCX: return new GImageLoaderPCX;
    case GFormat::PNG: return new GImageLoaderPNG;
    case GFormat::PPM: return new GImageLoaderPPM;
    case GFormat::PGM: return new GImageLoaderPGM;
    case GFormat::PBM: return new GImageLoaderPBM;
    case GFormat::PSD: return new GImageLoaderPSD;
    case GFormat::RAS: return new GImageLoaderRAS;
    case GFormat::LBM: return new GImageLoaderLBM;
    case GFormat::TGA: return new GImageLoaderTGA;
    case GFormat::TIF: return new GImageLoaderTIF;
    // An id without a case never gets a pool entry, so hasFormat is false for it and every query
    // gives the "Unknown" or false answer.
    default: return nullptr;
    }
}

GImageLoaderPool::GImageLoaderPool() {
    // Every id from First through Last, inclusive, is tried.
    for (int f = GFormat::First; f <= GFormat::Last; ++f) {
        if (GImageLoader* l = constructLoader(static_cast<GImageFormat>(f)))
            loaders_[static_cast<GImageFormat>(f)].reset(l);
    }
    // A loader's extensions never change: the files' extensions are looked up here instead of in
    // every loader's list again for every file.
    for (const auto& [format, l] : loaders_) {
        // The list is split at each ';', so "ras;rast;sun" gives ras, rast and sun.
        const std::string list = l->extensions().c_str();
        std::size_t start = 0;
        // The test is <= rather than < so that the piece after the last ';' is also taken.
        while (start <= list.size()) {
            std::size_t end = list.find(';', start);
            if (end == std::string::npos)
                end = list.size();
            // Empty pieces, from ";;" or a trailing ';', are skipped.
            if (end > start)
                byExtension_.emplace(list.substr(start, end - start), format);
            start = end + 1;
        }
    }
}

GImageLoaderPool::~GImageLoaderPool() = default;

GImageLoader* GImageLoaderPool::createLoader(GImageFormat format) const {
    // Only registered formats get a loader; the pool's instance is the source of the option sets.
    const GImageLoader* templ = loader(format);
    if (!templ)
        return nullptr;
    GImageLoader* l = constructLoader(format);
    if (l) {
        // Options set through loadOptions or saveOptions on the pool's instance are carried into
        // every loader made after the change.
        l->loadOptions.assign(templ->loadOptions);
        l->saveOptions.assign(templ->saveOptions);
    }
    return l;
}

GString GImageLoaderPool::extensionOf(const GString& fileName) {
    const std::string name(fileName.c_str(), static_cast<std::size_t>(fileName.length()));
    // Only '/' separates directories, so a dot in a directory name is ignored: "a.b/file" gives an
    // empty extension.
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return GString();
    // "photo.JPG" gives "jpg", "x.tar.gz" gives "gz", and "name." gives an empty extension.
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return GString(ext.c_str());
}

GImageLoader* GImageLoaderPool::loaderForFile(const GString& fileName) const {
    const GString ext = extensionOf(fileName);
    if (ext.isEmpty())
        return nullptr;
    const auto found = byExtension_.find(std::string(ext.c_str(), static_cast<std::size_t>(ext.length())));
    // Each match gets a fresh loader through createLoader, never the pool's own instance.
    return found == byExtension_.end() ? nullptr : createLoader(found->second);
}

GImage* GImageLoaderPool::newImage() { return new GImage(this); }

GImageLoader* GImageLoaderPool::loader(GImageFormat format) const {
    auto it = loaders_.find(format);
    return it == loaders_.end() ? nullptr : it->second.get();
}

bool GImageLoaderPool::hasFormat(GImageFormat format) const { return loaders_.count(format) != 0; }

ImageFormatVector GImageLoaderPool::formats() const {
    ImageFormatVector v;
    // std::map keeps the ids ascending.
    for (const auto& entry : loaders_)
        v.push_back(entry.first);
    return v;
}

GParamSet* GImageLoaderPool::loadOptions(GImageFormat format) const {
    GImageLoader* l = loader(format);
    // The pointer is to the pool instance's own set, so changes here affect every later
    // createLoader.
    return l ? &l->loadOptions : nullptr;
}

GParamSet* GImageLoaderPool::saveOptions(GImageFormat format) const {
    GImageLoader* l = loader(format);
    return l ? &l->saveOptions : nullptr;
}

bool GImageLoaderPool::description(GImageFormat format, GString& out) const {
    const GImageLoader* l = loader(format);
    out = l ? l->description() : GString("Unknown");
    return l != nullptr;
}

bool GImageLoaderPool::extensions(GImageFormat format, GString& out) const {
    const GImageLoader* l = loader(format);
    out = l ? l->extensions() : GString("Unknown");
    return l != nullptr;
}

// True and the loader's answer to `ask`, or false with out = false.
template <class Ask>
static bool answer(const GImageLoader* l, bool& out, Ask ask) {
    // The loader is asked only when it is not null; a missing loader gives false for both the
    // answer and the return value.
    out = l ? ask(*l) : false;
    return l != nullptr;
}

bool GImageLoaderPool::showInOpenDialog(GImageFormat f, bool& out) const {
    return answer(loader(f), out, [](const GImageLoader& l) { return l.showInOpenDialog(); });
}
bool GImageLoaderPool::canSave(GImageFormat f, bool& out) const {
    return answer(loader(f), out, [](const GImageLoader& l) { return l.canSave(); });
}
bool GImageLoaderPool::hasSaveOptions(GImageFormat f, bool& out) const {
    return answer(loader(f), out, [](const GImageLoader& l) { return l.hasSaveOptions(); });
}
bool GImageLoaderPool::supportsLayers(GImageFormat f, bool& out) const {
    return answer(loader(f), out, [](const GImageLoader& l) { return l.supportsLayers(); });
}
bool GImageLoaderPool::isStreamLoader(GImageFormat f, bool& out) const {
    return answer(loader(f), out, [](const GImageLoader& l) { return l.isStreamLoader(); });
}
