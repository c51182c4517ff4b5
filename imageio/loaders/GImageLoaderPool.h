// The loader pool: one template loader per format, answers about formats, new loaders and images.
#pragma once
#include "imageio/loaders/GImageFormat.h"
#include "libs/GCL/GString.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

class GImage;
class GImageLoader;
class GParamSet;

class GImageLoaderPool {
public:
    // Holds one instance of every loader, each under its own format id.
    GImageLoaderPool();
    ~GImageLoaderPool();
    GImageLoaderPool(const GImageLoaderPool&) = delete;
    GImageLoaderPool& operator=(const GImageLoaderPool&) = delete;

    // A new loader of the format carrying copies of the pool instance's option sets (caller owns
    // it); null for an unknown id.
    GImageLoader* createLoader(GImageFormat format) const;
    // A new loader (as createLoader) of the first format, in ascending id, whose extension list
    // holds the file's extension (the text after the last dot of the name, lower-cased); else null.
    GImageLoader* loaderForFile(const GString& fileName) const;
    // A new image bound to this pool; the caller owns it.
    GImage* newImage();

    GImageLoader* loader(GImageFormat format) const; // the pool's own instance, or null
    bool hasFormat(GImageFormat format) const;
    ImageFormatVector formats() const; // ascending
    GParamSet* loadOptions(GImageFormat format) const;
    GParamSet* saveOptions(GImageFormat format) const;

    // True and the loader's answer, or false and "Unknown" / false.
    bool description(GImageFormat format, GString& out) const;
    bool extensions(GImageFormat format, GString& out) const;
    bool showInOpenDialog(GImageFormat format, bool& out) const;
    bool canSave(GImageFormat format, bool& out) const;
    bool hasSaveOptions(GImageFormat format, bool& out) const;
    bool supportsLayers(GImageFormat format, bool& out) const;
    bool isStreamLoader(GImageFormat format, bool& out) const;

    // The lower-cased text after the last dot of the file's name part; empty when there is none.
    static GString extensionOf(const GString& fileName);

private:
    std::map<GImageFormat, std::unique_ptr<GImageLoader>> loaders_;
    // Each extension of the loaders' lists with the first format, in ascending id, that lists it.
    std::unordered_map<std::string, GImageFormat> byExtension_;
};
