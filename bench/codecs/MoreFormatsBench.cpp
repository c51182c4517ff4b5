// Reading and writing a 12-megapixel picture in PSD (three layers), TGA, PCX, PPM, PGM, RAS and GIF
// through our loaders, and whole-process decoding of the same files by our decode-only program
// next to GraphicsMagick's "gm convert FILE null:".
#include "bench/support/BenchRun.h"
#include "imageio/loaders/GImage.h"
#include "imageio/loaders/GImageLoaderPool.h"
#include "libs/GCL/GParamSet.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Builds synthetic 4000 x 3000 pictures, writes them in each listed format into a per-process
// temporary directory, and times reading, writing and whole-process decoding of those files.
// Pictures, reached only through pictures(), owns the loader pool, the pixel arrays and the
// directory; sample() writes each format's file once and hands the same path to the read and
// process benchmarks. registerAll runs while the registered constant is initialised and picks rows
// by benchrun::sweep(). The process rows spawn pm_decode_only or gm with output discarded, and
// count only a normal exit with status 0 as success.
extern char** environ;

namespace {

// 4000 x 3000 is the 12-megapixel base layer; setRate uses the same constants, so the MP/s counter
// follows any change here.
constexpr int kW = 4000, kH = 3000;

std::vector<uint32_t> photo(int w, int h, uint32_t seed)
{
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Linear congruential step per pixel; its top three bits give n in 0..7, a small noise
            // added to each gradient channel.
            seed = seed * 1664525u + 1013904223u;
            unsigned n = seed >> 29;
            // Each channel is a 0..254 ramp; for example, x = 2000, w = 4000 gives b = 127 + n.
            unsigned b = (x * 255 / w + n) & 0xFF, g = (y * 255 / h + n) & 0xFF, r = ((x + y) * 255 / (w + h)) & 0xFF;
            // Packed as 0xAARRGGBB with alpha 255.
            p[size_t(y) * size_t(w) + size_t(x)] = b | g << 8 | r << 16 | 0xFF000000u;
        }
    return p;
}

struct Format {
    const char* name;
    GImageFormat id;
    const char* ext;
    int layers;
};
// sample() finds a format's slot by pointer difference, so every Format passed around must be an
// element of this array.
const Format kFormats[] = {
    {"PSD", GFormat::PSD, "psd", 3}, {"TGA", GFormat::TGA, "tga", 1}, {"PCX", GFormat::PCX, "pcx", 1},
    {"PPM", GFormat::PPM, "ppm", 1}, {"PGM", GFormat::PGM, "pgm", 1}, {"RAS", GFormat::RAS, "ras", 1},
    {"GIF", GFormat::GIF, "gif", 1},
};

struct Pictures {
    GImageLoaderPool pool;
    std::vector<uint32_t> base = photo(kW, kH, 1);
    std::vector<uint32_t> obj1 = photo(kW / 2, kH / 2, 2), obj2 = photo(kW / 3, kH / 3, 3);
    // The process id in the name keeps simultaneous runs from sharing or deleting each other's
    // files.
    std::string dir = std::string("/tmp/bench_formats_") + std::to_string(getpid());

    Pictures() { (void)system(("mkdir -p " + dir).c_str()); }
    ~Pictures() { (void)system(("rm -rf " + dir).c_str()); }

    std::string path(const Format& f, const char* tag) const { return dir + "/" + tag + "." + f.ext; }

    int save(const Format& f, const std::string& file)
    {
        GImage image(&pool);
        image.setFormat(f.id);
        // The descriptor only points at the vector's storage, so base, obj1 and obj2 must stay
        // alive and unresized while the image is saved.
        auto layer = [](std::vector<uint32_t>& px, int w, int h, int x, int y) {
            GLayerDesc l;
            l.width = uint32_t(w), l.height = uint32_t(h), l.x = x, l.y = y;
            l.pixelFormat = 32;
            l.pixels = px.data();
            l.transparency = 30;
            return l;
        };
        image.addLayer(layer(base, kW, kH, 0, 0));
        if (f.layers == 3) {
            image.addLayer(layer(obj1, kW / 2, kH / 2, 100, 200));
            image.addLayer(layer(obj2, kW / 3, kH / 3, 1500, 900));
        }
        return image.save(file.c_str());
    }
    const std::string& sample(const Format& f)
    {
        // One cached path per format; an empty entry means not written yet, and a failed save
        // resets it to empty so the next call tries again.
        static std::string made[sizeof kFormats / sizeof kFormats[0]];
        // For example, &kFormats[3] (PPM) gives index 3.
        size_t i = size_t(&f - kFormats);
        if (made[i].empty()) {
            made[i] = path(f, "sample");
            if (save(f, made[i]) != 0) made[i] = "";
        }
        return made[i];
    }
};

Pictures& pictures()
{
    static Pictures p;
    return p;
}

void setRate(benchmark::State& state, int layers)
{
    double mp = double(kW) * kH / 1e6;
    // PSD adds 2000 x 1500 and 1333 x 1000 layers: 12 + 3 + 1.333 = 16.333 megapixels per
    // iteration.
    if (layers == 3) mp += double(kW / 2) * (kH / 2) / 1e6 + double(kW / 3) * (kH / 3) / 1e6;
    // The counter is multiplied by iterations and divided by elapsed time, giving megapixels per
    // second.
    state.counters["MP/s"] = benchmark::Counter(mp, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Read(benchmark::State& state, const Format* f)
{
    const std::string& file = pictures().sample(*f);
    if (file.empty()) {
        state.SkipWithError("the sample could not be written");
        return;
    }
    for (auto _ : state) {
        GImage image(&pictures().pool);
        // open reads only the layer layout; pixel buffers are then attached and load decodes into
        // them, so both calls are needed in this order.
        if (image.open(file.c_str()) != 0) state.SkipWithError("open failed");
        // Buffers are allocated inside the timed loop, so their allocation counts in each read.
        std::vector<std::vector<uint32_t>> buffers(image.layers.size());
        for (size_t i = 0; i < image.layers.size(); ++i) {
            buffers[i].resize(image.layers[i].pixelCount());
            image.layers[i].pixels = buffers[i].data();
            image.layers[i].pixelFormat = 32;
        }
        if (image.load(file.c_str()) != 0) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(buffers);
    }
    setRate(state, f->layers);
}

void BM_Write(benchmark::State& state, const Format* f)
{
    std::string file = pictures().path(*f, "written");
    for (auto _ : state)
        if (pictures().save(*f, file) != 0) state.SkipWithError("save failed");
    setRate(state, f->layers);
}

// Runs a program to its end; false when it cannot be started or fails.
bool run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and error go to /dev/null so the child's messages do not mix into the
    // benchmark report.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    // A child killed by a signal or exiting non-zero counts as a failure.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string decoder()
{
    char self[4096];
    // readlink does not add a terminator, so the string is built from n bytes; on failure p is
    // empty, rfind gives npos, npos + 1 wraps to 0, and the bare name is then searched on PATH by
    // posix_spawnp.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string p = n > 0 ? std::string(self, size_t(n)) : std::string();
    return p.substr(0, p.rfind('/') + 1) + "pm_decode_only";
}

void BM_ProcessOurs(benchmark::State& state, const Format* f)
{
    const std::string& file = pictures().sample(*f);
    std::string program = decoder();
    for (auto _ : state)
        if (!run({program, file})) state.SkipWithError("our decoder failed");
    setRate(state, f->layers);
}

void BM_ProcessGraphicsMagick(benchmark::State& state, const Format* f)
{
    const std::string& file = pictures().sample(*f);
    for (auto _ : state)
        if (!run({"gm", "convert", file, "null:"})) state.SkipWithError("gm is missing or failed");
    setRate(state, f->layers);
}

int registerAll()
{
    for (const Format& f : kFormats) {
        std::string n = f.name;
        // Reading and writing alone have no anchor: the sweep measures them.
        if (benchrun::sweep()) {
            benchrun::repeated(benchmark::RegisterBenchmark(("Read/" + n).c_str(), BM_Read, &f)->Unit(benchmark::kMillisecond)->UseRealTime());
            benchrun::repeated(benchmark::RegisterBenchmark(("Write/" + n).c_str(), BM_Write, &f)->Unit(benchmark::kMillisecond)->UseRealTime());
        }
        // Each whole-process pair takes seconds; by default only PPM's, the one nearest its anchor,
        // runs, and the sweep measures every format.
        if (!benchrun::sweep() && n != "PPM")
            continue;
        benchrun::repeated(benchmark::RegisterBenchmark(("Process/Ours/" + n).c_str(), BM_ProcessOurs, &f)->Unit(benchmark::kMillisecond)->UseRealTime());
        benchrun::repeated(benchmark::RegisterBenchmark(("Process/GraphicsMagick/" + n).c_str(), BM_ProcessGraphicsMagick, &f)
                               ->Unit(benchmark::kMillisecond)
                               ->UseRealTime());
    }
    return 0;
}

// Registration happens during static initialisation, before main runs the benchmarks.
const int registered = registerAll();

} // namespace
