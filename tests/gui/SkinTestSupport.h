// Small JPEG fixtures for the skin tests: flat colour blocks that survive compression.
#pragma once
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GFileStream.h"
#include "libs/XML/PathAccessXmlDoc.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/BuildPaths.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinSrv.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Resources.h"

#include <turbojpeg.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace skintest {

// Encodes width x height 32-bit words (blue, green, red, fourth) as a JPEG, quality 95, no
// chroma subsampling.
inline std::string encodeJpeg(const std::vector<std::uint32_t>& pixels, int width, int height)
{
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle, reinterpret_cast<const unsigned char*>(pixels.data()), width, width * 4, height,
                               TJPF_BGRX, &out, &size, TJSAMP_444, 95, 0);
    std::string bytes;
    if (rc == 0)
        bytes.assign(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

// A width x height image whose 8 x 8 blocks have flat colours: block (bx, by) is red 16 * bx,
// green 16 * by, blue 200. Cuts on block borders can be told apart by colour.
inline std::vector<std::uint32_t> blockImage(int width, int height)
{
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y) * width + x] =
                200u | (std::uint32_t((y / 8) * 16 & 0xff) << 8) | (std::uint32_t((x / 8) * 16 & 0xff) << 16);
    return pixels;
}

inline int red(std::uint32_t p) { return int(p >> 16 & 0xff); }
inline int green(std::uint32_t p) { return int(p >> 8 & 0xff); }

// Puts a loader service into the toolkit context for the fixture's lifetime.
class LoaderInContext {
public:
    LoaderInContext() { guiContext().loaderSrv = &loader; }
    ~LoaderInContext() { guiContext().loaderSrv = nullptr; }
    LoaderInContext(const LoaderInContext&) = delete;
    LoaderInContext& operator=(const LoaderInContext&) = delete;

    LoaderSrv loader;
};

// The built skins, a loader service and a parking window in the toolkit context, as the programs
// have them, for a whole test suite; the context and resource folder are given back at the end.
class SkinsInContext {
public:
    SkinsInContext() : previousFolder(pmwin32::setResourceFolder(pmtest::binPath("/resources/")))
    {
        guiContext().programFolder = pmtest::binPath("/").c_str();
        skins = new SkinSrv();
        guiContext().skinSrv = skins;
        parking = new TForm();
        guiContext().parkingWindow = parking;
    }
    ~SkinsInContext()
    {
        guiContext().parkingWindow = nullptr;
        delete parking;
        guiContext().skinSrv = nullptr;
        delete skins;
        guiContext().programFolder = GFileName();
        pmwin32::setResourceFolder(previousFolder);
    }
    SkinsInContext(const SkinsInContext&) = delete;
    SkinsInContext& operator=(const SkinsInContext&) = delete;

    std::string previousFolder;
    LoaderInContext loader;
    SkinSrv* skins = nullptr;
    TForm* parking = nullptr;
};

// How making the skin service ended: what it threw and the message boxes it showed.
struct Outcome {
    std::string thrown;
    std::size_t boxes = 0;
    std::vector<std::string> texts;
    bool operator==(const Outcome&) const = default;
};

inline void PrintTo(const Outcome& outcome, std::ostream* out)
{
    *out << "thrown \"" << outcome.thrown << "\", " << outcome.boxes << " boxes";
    for (const std::string& text : outcome.texts)
        *out << " [" << text << "]";
}

// Makes the service and tells how it failed and what it showed.
inline Outcome makeService()
{
    pmtest::RecordedBoxes boxes;
    Outcome outcome;
    try {
        SkinSrv service;
    } catch (const ExPathAccessXmlDoc&) {
        outcome.thrown = "description";
    } catch (const GExFileStreamError&) {
        outcome.thrown = "image";
    }
    outcome.boxes = boxes.boxes.size();
    for (const auto& box : boxes.boxes)
        outcome.texts.push_back(box.text);
    return outcome;
}

} // namespace skintest
