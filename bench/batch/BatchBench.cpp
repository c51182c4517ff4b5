// The batch runner converting JPEGs of 12 megapixels (ten scenes written by our writer, each linked
// under two names by default and under ten, 100 files, in the sweep) with a script of Scale 50 % (area average) and Negative into JPEG at
// quality 90, one file after the other as the runner's ticks do (the pauses between ticks not
// counted); beside `gm mogrify` with one thread doing the same to the same files in the same run.
#include "bench/support/BenchRun.h"
#include "bench/support/BenchSkins.h"
#include "bench/support/PhotoContent.h"
#include "effects/EffectSrv.h"
#include "imageio/service/FileDlgFilter.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GParallel.h"
#include "libs/GCL/GParamSet.h"
#include "manage/batch/BatchAction.h"
#include "manage/batch/BatchDialog.h"
#include "manage/batch/BatchScript.h"
#include "model/picture/Effect.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/MessageBox.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kScenes = 10;
// The default run keeps within its minute on two cores: mogrify alone takes about a second a file.
int namesPerScene()
{
    return benchrun::sweep() ? 10 : 2;
}
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

struct Files {
    fs::path root;
    std::vector<std::string> inputs;
    std::string script;
};

// The inputs and the script, made once for the run.
Files& files()
{
    static Files* made = [] {
        auto* f = new Files;
        pmbench::skins();
        static EffectSrv effects;
        char folder[] = "/tmp/pm-bench-batch-XXXXXX";
        f->root = mkdtemp(folder);
        // About 60 MB of pictures: gone with the run.
        std::atexit([] { std::error_code e; fs::remove_all(files().root, e); });
        fs::create_directories(f->root / "in");
        LoaderSrv& loader = pmbench::skins().loader;
        loader.saveOptions(GFormat::JPG)->setInt("Quality", 90);
        for (int s = 0; s < kScenes; ++s) {
            PM::Picture picture(GSize(kWidth, kHeight));
            paint(*picture.layer(0)->pixMap(), uint32_t(s + 1), false);
            const fs::path scene = f->root / "in" / ("scene" + std::to_string(s) + "_0.jpg");
            if (loader.save(scene.c_str(), picture, GFormat::JPG, loader.saveOptions(GFormat::JPG)) != kLoadDone)
                std::abort();
            f->inputs.push_back(scene.string());
            for (int n = 1; n < namesPerScene(); ++n) {
                const fs::path link = f->root / "in" / ("scene" + std::to_string(s) + "_" + std::to_string(n) + ".jpg");
                fs::create_hard_link(scene, link);
                f->inputs.push_back(link.string());
            }
        }
        BatchAction scale = BatchAction::newOfKind(BatchActionKind::Scale);
        scale.setWord(BatchField::kUsePercent, 1);
        scale.setWord(BatchField::kWidthPercent, 50);
        scale.setWord(BatchField::kHeightPercent, 50);
        std::unique_ptr<PM::Effect> negative(effects.createEffect(0, -1));
        const uint8_t* block = negative->paramBlock();
        const BatchAction invert = BatchAction::fromBytes(block, 16);
        f->script = (f->root / "half-negative.pvs").string();
        if (!writeBatchScriptFile(f->script, {scale, invert}))
            std::abort();
        return f;
    }();
    return *made;
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Argument: the threads the pixel loops inside one file may use (0: all).
void BM_BatchRunner(benchmark::State& state)
{
    Files& f = files();
    GParallel::setThreadCount(int(state.range(0)));
    pmwin32::setMessageBoxHook([](const pmwin32::MessageBoxRequest&) { return int(pmwin32::IDYES); });
    const long before = peakRssKb();
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path out = f.root / "ours";
        fs::remove_all(out);
        TBatchDialog dialog(nullptr);
        if (!dialog.LoadScript(GFileName(f.script.c_str())))
            std::abort();
        dialog.AddImages(f.inputs);
        dialog.DestDirBox()->SetText(out.string());
        dialog.TypeCombo()->SetItemIndex(SaveFileDlgFilter(pmbench::skins().loader).indexOf(GFormat::JPG));
        if (dialog.targetFormat() != GFormat::JPG)
            std::abort();
        TBatchStatusDialog status(&dialog, dialog.targetFormat());
        status.batchDialog = &dialog;
        status.StartRun();
        state.ResumeTiming();
        for (int i = 0; i < int(f.inputs.size()); ++i)
            status.ConvertFile(i);
        state.PauseTiming();
        if (status.converted() != int(f.inputs.size()))
            std::abort();
        state.ResumeTiming();
    }
    state.counters["files"] = double(f.inputs.size());
    state.counters["peakRssGrowthMB"] = double(peakRssKb() - before) / 1024.0;
    GParallel::setThreadCount(0);
}

void BM_GmMogrify(benchmark::State& state)
{
    Files& f = files();
    const fs::path out = f.root / "gm";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        // The same reduction (area average), inversion, quality and 4:4:4 chroma as ours.
        // Relative names: mogrify puts each output at the output folder plus the name as given.
        const std::string command = "cd '" + (f.root / "in").string() + "' && gm mogrify -limit threads 1 " +
                                    "-output-directory '" + out.string() +
                                    "' -scale 50% -negate -quality 90 -sampling-factor 1x1 *.jpg";
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("gm mogrify failed");
        state.PauseTiming();
        if (std::distance(fs::directory_iterator(out), fs::directory_iterator()) != long(f.inputs.size()))
            state.SkipWithError("gm mogrify wrote another number of files");
        state.ResumeTiming();
    }
    state.counters["files"] = double(f.inputs.size());
}

// One thread and all in the sweep, all by default.
BENCHMARK(BM_BatchRunner)
    ->Apply([](benchmark::internal::Benchmark* b) {
        if (benchrun::sweep())
            b->Arg(1);
        b->Arg(0);
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_GmMogrify)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
