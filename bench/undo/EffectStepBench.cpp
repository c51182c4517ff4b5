// The undo step an applied effect leaves, on a photo-like 8000 x 6000 (48-megapixel) background:
// the compressed backup written to its temporary file beside the coder's own command-line tool
// compressing the same bytes at the same level, the bytes a pixel it takes on disk, and the memory
// an undo of the step takes above the picture; and the whole apply of a point effect and of the
// Gaussian blur, from the opened effect session to the step on the undo list, with the memory it
// takes above the picture, beside a plain copy of the layer's bytes.
#include "bench/support/BenchRun.h"
#include "canvas/session/ModalSessions.h"
#include "effects/EffectSrv.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/undo/UndoStreams.h"
#include "model/undo/actions/ActnEffectModalSessionResult.h"

#include "libs/GCL/GTmpFileStream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kWidth = 8000;
constexpr int kHeight = 6000;

// Smooth gradients (sky, a vignette), hard-edged shapes and sensor-like noise on every channel,
// drawn the same in every run.
void paintPhoto(PixMapARGB32& map)
{
    uint32_t state = 0x9E3779B9u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (int y = 0; y < map.height(); ++y) {
        uint32_t* row = map.row(y);
        const double fy = double(y) / map.height();
        for (int x = 0; x < map.width(); ++x) {
            const double fx = double(x) / map.width();
            const double vignette = 1.0 - 0.35 * ((fx - 0.5) * (fx - 0.5) + (fy - 0.5) * (fy - 0.5));
            double r = (60 + 120 * fy) * vignette, g = (90 + 80 * fx) * vignette, b = (200 - 90 * fy) * vignette;
            // A building, a round lamp and stripes: edges that cross the gradients.
            if (fx > 0.15 && fx < 0.45 && fy > 0.4) {
                r = 140 + 30 * std::sin(fx * 40);
                g = 110;
                b = 90;
            }
            if ((fx - 0.7) * (fx - 0.7) + (fy - 0.3) * (fy - 0.3) < 0.01) {
                r = 250;
                g = 230;
                b = 160 + 60 * fx;
            }
            if (fy > 0.8 && (x / 40) % 2 == 0) {
                r *= 0.5;
                g *= 0.6;
            }
            // Noise of about 3 levels on each channel: the sum of two uniform draws.
            const uint32_t n = next();
            auto noisy = [](double v, uint32_t bits) {
                const int noise = int(bits & 7) + int((bits >> 3) & 7) - 7;
                const int c = int(v) + noise;
                return uint32_t(c < 0 ? 0 : c > 255 ? 255 : c);
            };
            row[x] = 0xFF000000u | (noisy(r, n) << 16) | (noisy(g, n >> 6) << 8) | noisy(b, n >> 12);
        }
    }
}

std::unique_ptr<PM::Picture> makePhoto()
{
    auto p = std::make_unique<PM::Picture>(GSize(kWidth, kHeight));
    paintPhoto(*p->background()->pixMap(false));
    if (!p->startDefaultSession())
        return nullptr;
    return p;
}

PM::Picture& photo()
{
    static std::unique_ptr<PM::Picture> picture = makePhoto();
    return *picture;
}

double statusKiB(const char* key)
{
    double value = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t keyLength = std::strlen(key);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, key, keyLength) == 0)
                value = std::atof(line + keyLength);
        std::fclose(f);
    }
    return value;
}

// Sets the process's peak resident size back to what it holds now.
bool resetPeak()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok;
}

// The whole background's backup as an applied effect writes it (the layer before the effect).
void BM_EffectStepBackupWrite(benchmark::State& state)
{
    PM::Picture& p = photo();
    const double pixels = double(kWidth) * kHeight;
    double bytes = 0;
    for (auto _ : state) {
        GTmpFileStream stream;
        ActnEffectModalSessionResult step(&p, 0, nullptr, nullptr);
        if (!step.saveCurrentState(stream)) {
            state.SkipWithError("backup failed");
            return;
        }
        bytes = double(stream.tell());
    }
    state.counters["bytesPerPixel"] = bytes / pixels;
    state.counters["rawBytesPerPixel"] = 4.0;
}

// The anchor: `zstd` at the same level compressing the bytes our coder receives for that layer,
// from a file into a file in the same folder.
void BM_ZstdToolSameBytes(benchmark::State& state)
{
    PM::Picture& p = photo();
    const std::string in = std::string(GTmpFileStream::createTempName().c_str()) + ".raw";
    const std::string out = in + ".zst";
    {
        const std::vector<uint8_t> bytes = mapRowsCoderInput(*p.background()->pixMap(false), ClipRect(0, 0, kWidth, kHeight));
        FILE* f = std::fopen(in.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            if (f)
                std::fclose(f);
            state.SkipWithError("cannot write the input");
            return;
        }
        std::fclose(f);
    }
    const std::string level = "-" + std::to_string(kUndoCompressionLevel);
    std::vector<std::string> args = {"zstd", level, "-q", "-f", in, "-o", out};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "zstd", nullptr, nullptr, argv.data(), environ) != 0 || ::waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("zstd failed (is the zstd package installed?)");
            break;
        }
    }
    ::unlink(in.c_str());
    ::unlink(out.c_str());
}

// Undoing the step: the present layer is saved and the backup put back, as the undo command does.
// peakAboveLayers is the most memory the undo took above what the process held before it, in
// layers' bytes.
void BM_EffectStepUndoPeak(benchmark::State& state)
{
    PM::Picture& p = photo();
    GTmpFileStream backup;
    ActnEffectModalSessionResult step(&p, 0, nullptr, nullptr);
    if (!step.saveCurrentState(backup)) {
        state.SkipWithError("backup failed");
        return;
    }
    const double layerKiB = double(kWidth) * kHeight * 4 / 1024;
    double worst = 0;
    for (auto _ : state) {
        GTmpFileStream present;
        if (!backup.seek(0, 0)) {
            state.SkipWithError("seek failed");
            return;
        }
        const double before = statusKiB("VmRSS:");
        if (!resetPeak()) {
            state.SkipWithError("cannot reset the peak (no /proc/self/clear_refs)");
            return;
        }
        if (!step.saveCurrentState(present) || !step.restoreState(backup)) {
            state.SkipWithError("undo failed");
            return;
        }
        worst = std::max(worst, (statusKiB("VmHWM:") - before) / layerKiB);
    }
    state.counters["peakAboveLayers"] = worst;
}

// The effects the apply rows open, as their menu items do: Brightness/Contrast with its first
// preset (a point effect) and the Gaussian blur with its defaults.
constexpr int kBrightContrast = 6;
constexpr int kGaussBlur = 33;

EffectSrv& effectService()
{
    // While it lives it is the model's effect hook: sessions make their effects through it.
    static EffectSrv service;
    return service;
}

// Applying an effect as the user does: the effect session opened on the background (the effect
// made by the effect service, attached, rendered over the whole layer), then ended by applying it,
// which files the step on the undo list. The step is undone between iterations, untimed, so that
// every apply starts from the same photo. peakAboveLayers is the most memory the apply took above
// what the process held before the session opened, in the layer's bytes.
void BM_EffectApplyPeak(benchmark::State& state)
{
    PM::Picture& p = photo();
    (void)effectService();
    const int effectId = int(state.range(0));
    const int preset = effectId == kBrightContrast ? 0 : -1;
    const double layerKiB = double(kWidth) * kHeight * 4 / 1024;
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto steps = p.currentModalSession()->undoList().size();
        const double before = statusKiB("VmRSS:");
        if (!resetPeak()) {
            state.SkipWithError("cannot reset the peak (no /proc/self/clear_refs)");
            return;
        }
        state.ResumeTiming();
        if (!p.startModalSession(new PM::EffectModalSession(p.background(), false, effectId, preset))) {
            state.SkipWithError("the effect session did not start");
            return;
        }
        (void)p.endModalSession(1);
        state.PauseTiming();
        worst = std::max(worst, (statusKiB("VmHWM:") - before) / layerKiB);
        if (p.currentModalSession()->undoList().size() != steps + 1 || !p.undo()) {
            state.SkipWithError("no undo step filed");
            return;
        }
        p.currentModalSession()->redoList().clear();
        state.ResumeTiming();
    }
    state.counters["peakAboveLayers"] = worst;
}

// The anchor: a plain copy of the layer's bytes into a map of the same size made beforehand.
void BM_CopyLayerBytes(benchmark::State& state)
{
    PixMapARGB32& layer = *photo().background()->pixMap(false);
    PixMapARGB32 copy(GSize(kWidth, kHeight));
    std::memset(copy.data(), 1, size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        std::memcpy(copy.data(), layer.data(), size_t(kWidth) * kHeight * 4);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_EffectStepBackupWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(benchrun::repeatedRows);
BENCHMARK(BM_ZstdToolSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(benchrun::repeatedRows);
BENCHMARK(BM_EffectStepUndoPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(1);
BENCHMARK(BM_EffectApplyPeak)
    ->ArgName("effect")
    ->Arg(kBrightContrast)
    ->Arg(kGaussBlur)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_CopyLayerBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(benchrun::repeatedRows);
