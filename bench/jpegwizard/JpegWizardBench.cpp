// The save-for-internet wizard on a 1920 x 1080 photo-like background. BM_WizardCompress is the
// timer's work: the in-memory encode, the decode into the result map under the preview's render
// lock, and the six estimate texts; its anchor BM_TurboJpegEncodeDecode encodes the same pixels
// with TurboJPEG at the same quality (4:4:4, accurate DCT) and decodes the bytes again (within
// 1.3 times); BM_JpegRoundTrip is the image library's round trip alone, the wizard's share being
// the difference. BM_QualityBarStep is one step of a bar drag (the bar, the edit, the timer's restart
// and the repaint of a 1920 x 1080 preview box) against the 8 ms frame; no compression runs in it.
#include "bench/support/BenchSkins.h"
#include "dialogs/files/TJPEGWizard.h"
#include "imageio/loaders/JPGLoader.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GTimer.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Forms.h"
#include "ui/controls/PreviewBox.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kQuality = 80;

// Smooth shading with some texture, as a photograph has.
void fillPhoto(PixMapARGB32& map)
{
    for (int y = 0; y < kHeight; ++y) {
        std::uint32_t* row = map.row(y);
        for (int x = 0; x < kWidth; ++x) {
            const unsigned r = (x * 255 / kWidth + ((x * 13 + y * 7) % 17)) & 255;
            const unsigned g = (y * 255 / kHeight + ((x ^ y) & 15)) & 255;
            const unsigned b = ((x + y) * 128 / (kWidth + kHeight) + ((x * y) % 23)) & 255;
            row[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
}

struct Scene {
    Scene() : picture(GSize(kWidth, kHeight))
    {
        fillPhoto(*picture.background()->pixMap(false));
        LoaderSrv& loader = pmbench::skins().loader;
        GParamSet* options = loader.saveOptions(GImageFormat(5));
        if (!options || !options->setInt("Quality", kQuality) || !options->setBool("Progressive", false))
            std::abort();
        wizard = std::make_unique<TJPEGWizard>(nullptr, &picture, &loader);
    }
    PM::Picture picture;
    std::unique_ptr<TJPEGWizard> wizard;
};

Scene& scene()
{
    static auto* s = new Scene;
    return *s;
}

void BM_WizardCompress(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
        s.wizard->UpdateEstimate();
    state.counters["bytes"] = s.wizard->ByteCount();
}
BENCHMARK(BM_WizardCompress)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

// The round trip alone, without the wizard around it.
void BM_JpegRoundTrip(benchmark::State& state)
{
    const PixMapARGB32& map = *scene().picture.background()->pixMap(false);
    std::vector<std::uint32_t> decoded(std::size_t(kWidth) * kHeight);
    JpegEncoderSettings settings;
    settings.quality = kQuality;
    int bytes = 0;
    for (auto _ : state)
        if (!jpegRoundTrip(map.data(), decoded.data(), kWidth, kHeight, settings, bytes, nullptr))
            state.SkipWithError("round trip failed");
    state.counters["bytes"] = bytes;
}
BENCHMARK(BM_JpegRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

void BM_TurboJpegEncodeDecode(benchmark::State& state)
{
    const PixMapARGB32& map = *scene().picture.background()->pixMap(false);
    std::vector<std::uint32_t> decoded(std::size_t(kWidth) * kHeight);
    tjhandle encoder = tjInitCompress();
    tjhandle decoder = tjInitDecompress();
    unsigned long size = 0;
    for (auto _ : state) {
        unsigned char* out = nullptr;
        if (tjCompress2(encoder, reinterpret_cast<const unsigned char*>(map.data()), kWidth, kWidth * 4, kHeight,
                        TJPF_BGRX, &out, &size, TJSAMP_444, kQuality, TJFLAG_ACCURATEDCT) != 0)
            state.SkipWithError("encode failed");
        if (tjDecompress2(decoder, out, size, reinterpret_cast<unsigned char*>(decoded.data()), kWidth, 0, kHeight,
                          TJPF_BGRX, TJFLAG_ACCURATEDCT) != 0)
            state.SkipWithError("decode failed");
        tjFree(out);
    }
    state.counters["bytes"] = double(size);
    tjDestroy(encoder);
    tjDestroy(decoder);
}
BENCHMARK(BM_TurboJpegEncodeDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

void BM_QualityBarStep(benchmark::State& state)
{
    Scene& s = scene();
    // The wizard's preview box, grown to 1920 x 1080 in a window of that size (the dialog itself
    // is kept within the screen).
    TPreviewBoxEx3* preview = s.wizard->Preview();
    static auto* frame = new TForm(nullptr);
    frame->SetBounds(0, 0, kWidth, kHeight);
    preview->SetParent(frame);
    preview->SetBounds(0, 0, kWidth, kHeight);
    preview->SetViewSize(kWidth, kHeight);
    frame->Show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const int compressions = s.wizard->Compressions();
    int step = 0;
    for (auto _ : state) {
        TTrackBar* bar = s.wizard->QualityBar();
        bar->SetPosition(step++ % 2 ? 60 : 61);
        preview->Repaint();
    }
    if (s.wizard->Compressions() != compressions)
        state.SkipWithError("a step compressed");
    (void)s.wizard->UpdateTimer()->stop();
}
BENCHMARK(BM_QualityBarStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

} // namespace
