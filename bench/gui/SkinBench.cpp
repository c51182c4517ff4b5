// Benchmarks of the skin model: the main form skin built from its resources (parse, decode, cut,
// turn) beside decoding the same JPEG bytes alone with TurboJPEG; and the whole skin service beside
// decoding its thirteen images alone.
#include <benchmark/benchmark.h>

#include "bench/support/BenchRun.h"
#include "tests/support/BuildPaths.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GMemStream.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinFormSkin.h"
#include "libs/GUI/SkinSrv.h"
#include "platform/win32/Resources.h"

#include <turbojpeg.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The loader service and the shipped skins of this build, for every benchmark of the program.
struct SkinWorld {
    SkinWorld()
    {
        pmwin32::setResourceFolder(pmtest::binPath("/resources/"));
        guiContext().programFolder = pmtest::binPath("/").c_str();
        guiContext().loaderSrv = &loader;
    }
    LoaderSrv loader;
};

SkinWorld& world()
{
    static SkinWorld w;
    return w;
}

std::string resource(const char* name)
{
    pmwin32::HRSRC r = pmwin32::FindResource(nullptr, name, pmwin32::RT_RCDATA);
    const char* bytes = static_cast<const char*>(pmwin32::LockResource(pmwin32::LoadResource(nullptr, r)));
    return bytes ? std::string(bytes, pmwin32::SizeofResource(nullptr, r)) : std::string();
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Decodes every JPEG into 32-bit pixels, as the skins need them: into one buffer kept from image to
// image and from run to run, or into a new block for each image, as a skin holds its own parts (the
// first touch of new memory is part of the cost). Like the skins' blocks, neither is zero-filled.
void decodeAll(tjhandle handle, const std::vector<std::string>& jpegs, std::vector<unsigned char>& pixels,
               benchmark::State& state, bool fresh = false)
{
    for (const std::string& jpeg : jpegs) {
        int w = 0, h = 0, sampling = 0, colours = 0;
        const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
        if (tjDecompressHeader3(handle, data, jpeg.size(), &w, &h, &sampling, &colours) != 0) {
            state.SkipWithError("not a JPEG");
            return;
        }
        const std::size_t bytes = std::size_t(w) * h * 4;
        std::unique_ptr<unsigned char[]> block;
        unsigned char* target = nullptr;
        if (fresh) {
            block.reset(new unsigned char[bytes]);
            target = block.get();
        } else {
            if (pixels.size() < bytes)
                pixels.resize(bytes);
            target = pixels.data();
        }
        tjDecompress2(handle, data, jpeg.size(), target, w, w * 4, h, TJPF_BGRX, 0);
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
    }
}

} // namespace

static void BM_MainFormSkinFromResources(benchmark::State& state)
{
    world();
    const std::string text = resource("SKIN_MAIN");
    std::string jpeg = resource("JPG_MAIN");
    if (text.empty() || jpeg.empty())
        return state.SkipWithError("no skin resources: build pm_skins");
    for (auto _ : state) {
        const GSkinDescriptor descriptor(text.c_str());
        GMemStream stream(jpeg.data(), int32_t(jpeg.size()), 0);
        GFormSkin skin(descriptor, stream);
        benchmark::DoNotOptimize(skin.close);
    }
}
BENCHMARK(BM_MainFormSkinFromResources)->Unit(benchmark::kMicrosecond)->Apply(benchrun::repeatedRows);

static void BM_MainJpegTurboJpegDecode(benchmark::State& state)
{
    const std::vector<std::string> jpegs = {(world(), resource("JPG_MAIN"))};
    tjhandle handle = tjInitDecompress();
    std::vector<unsigned char> pixels;
    for (auto _ : state)
        decodeAll(handle, jpegs, pixels, state);
    tjDestroy(handle);
}
BENCHMARK(BM_MainJpegTurboJpegDecode)->Unit(benchmark::kMicrosecond)->Apply(benchrun::repeatedRows);

static void BM_SkinSrvBuild(benchmark::State& state)
{
    world();
    for (auto _ : state) {
        SkinSrv service;
        benchmark::DoNotOptimize(service.tutorSkin);
    }
}
BENCHMARK(BM_SkinSrvBuild)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);

static void BM_SkinSrvImagesTurboJpegDecode(benchmark::State& state)
{
    world();
    std::vector<std::string> jpegs;
    for (const char* name : {"JPG_CONTROLS", "JPG_PICWIN", "JPG_MAIN", "JPG_TUTOR"})
        jpegs.push_back(resource(name));
    for (const char* name : {"Icons", "MainTb", "MainTbButtons", "ToolParamsTb", "ToolsTb", "ToolsTbButtons",
                             "Browser", "PromoDlgBackground", "PromoDlgIcons"})
        jpegs.push_back(fileBytes(pmtest::binPath() + "/skins/pm/classic/" + name + ".jpg"));
    tjhandle handle = tjInitDecompress();
    std::vector<unsigned char> pixels;
    for (auto _ : state)
        decodeAll(handle, jpegs, pixels, state, state.range(0) != 0);
    tjDestroy(handle);
}
BENCHMARK(BM_SkinSrvImagesTurboJpegDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
