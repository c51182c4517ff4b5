// Laying out and rendering a text object of 40 characters at 200 points, flat, with a shadow,
// and with shadow and bevel: what every key press of the text tool costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/BenchRun.h"
#include "model/text/AttribTag.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/text/TextRender.h"
#include "model/text/TextTag.h"

#include "platform/vcl/Graphics.h"

namespace {

// "The quick brown fox jumps over the lazy" (39 characters) and a line end, measured in the font
// as the text object measures its tags.
TextTag* makeRun()
{
    const std::string text = "The quick brown fox jumps over the lazy\n";
    TBitmap b;
    b.SetSize(1, 1);
    TFont font;
    TextTag* head = nullptr;
    TextTag* last = nullptr;
    for (char ch : text) {
        const auto c = std::uint8_t(ch == '\n' ? TextTag::kLineEnd : ch);
        auto* t = new TextTag(c);
        if (!head) {
            t->attributes = new AttribTag;
            t->attributes->strings[kTextAttribFace] = "Arial";
            t->attributes->ints[kTextAttribSize] = 200;
            TextRender::applyAttributesToFont(*t->attributes, font);
            head = t;
        } else {
            TextTag::linkAfter(last, t);
        }
        b.Canvas()->Font->Assign(font);
        const TSize e = b.Canvas()->TextExtent(c == TextTag::kLineEnd ? std::string(" ") : std::string(1, ch));
        t->width = e.cx;
        t->height = e.cy;
        last = t;
    }
    return head;
}

void run(benchmark::State& state, bool shadow, bool bevel)
{
    TextTag* head = makeRun();
    TextEffectSettings s;
    s.textColour = 0x3060C0;
    s.shadowOn = shadow;
    s.shadowDistance = 12;
    s.shadowDirection = 135;
    s.shadowBlur = 8;
    s.shadowTransparency = 40;
    s.bevelOn = bevel;
    s.bevelWidth = 8;
    s.edgeForm = 3;
    s.depth = 40;
    s.lightDirection = 315;
    s.incidence = 30;
    s.shine = 100;
    s.reflection = 64;
    TBitmap bitmap;
    TFont font;
    TextRender::LineVector lines;
    for (auto _ : state) {
        auto r = TextRender::render(head, s, bitmap, font, lines);
        std::unique_ptr<PixMapARGB32> pixels(r.pixels);
        benchmark::DoNotOptimize(pixels->data());
        state.counters["pixels"] = double(pixels->width()) * pixels->height();
    }
    TextTag::deleteList(head);
}

} // namespace

static void BM_Text40At200Flat(benchmark::State& state) { run(state, false, false); }
static void BM_Text40At200Shadow(benchmark::State& state) { run(state, true, false); }
static void BM_Text40At200ShadowBevel(benchmark::State& state) { run(state, true, true); }
BENCHMARK(BM_Text40At200Flat)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_Text40At200Shadow)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_Text40At200ShadowBevel)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
