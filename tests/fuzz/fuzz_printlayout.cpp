// libFuzzer target for the print layout's stored settings: the input is the user's settings file.
// Reading must bring every value into its range, never crash or hang, and what is written back
// must read the same.
#include "libs/GCL/GIniFile.h"
#include "manage/print/PrintLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string scratchFile()
{
    static const std::string path = [] {
        char folder[] = "/tmp/pm-fuzz-printlayout-XXXXXX";
        const char* made = mkdtemp(folder);
        return std::string(made ? made : "/tmp") + "/user.ini";
    }();
    return path;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool within(double v, double low, double high)
{
    return v >= low && v <= high;
}

void checkRanges(const PrintLayout& l)
{
    for (int unit : {l.RasterUnit, l.BorderUnit, l.OrderUnit})
        check(unit == 0 || unit == 1);
    const bool rasterInches = l.RasterUnit == 1;
    for (double v : {l.RasterWidth, l.RasterHeight})
        check(within(v, rasterInches ? 0.04 : 1, rasterInches ? 4 : 100));
    for (double v : {l.BorderLeft, l.BorderTop, l.BorderRight, l.BorderBottom})
        check(within(v, 0, l.BorderUnit == 1 ? 40 : 1000));
    for (double v : {l.OrderHorz, l.OrderVert})
        check(within(v, 0, l.OrderUnit == 1 ? 4 : 100));
    for (int v : {l.OrderLines, l.OrderColumns})
        check(v >= 1 && v <= 8);
    for (int v : {l.SubAlign, l.HeaderAlign, l.FooterAlign})
        check(v >= 0 && v <= 2);
    for (const LOGFONT* f : {&l.SubLogFont, &l.HeaderLogFont, &l.FooterLogFont})
        check(f->lfFaceName[sizeof f->lfFaceName - 1] == 0);
}

// Every character 7 units wide, lines 11 high.
class FixedMeasure : public TextMeasure {
public:
    int fit(const std::u16string& line, int maxExtent, std::vector<int>* ends) const override
    {
        int n = 0;
        while (n < int(line.size()) && (n + 1) * 7 <= maxExtent) {
            if (ends)
                ends->push_back((n + 1) * 7);
            ++n;
        }
        return n;
    }
    int lineHeight() const override { return 11; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = scratchFile();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written)
        return 0;

    GIniFile ini{GFileName(path.c_str())};
    PrintLayout layout;
    layout.readSettings(ini);
    checkRanges(layout);

    // The caption template laid out in a narrow column ends, with every line holding text.
    const std::u16string text = Utf16Of(layout.DefaultText);
    double height = 0;
    const auto lines = PrintLayout::LayoutTextBlock(text, FixedMeasure(), 1, 1, 0, 20, 0, true, &height);
    for (const TextBlockLine& line : lines)
        check(!line.text.empty() && line.advances.size() == line.text.size());

    // What is written back reads the same.
    std::remove(path.c_str());
    GIniFile out{GFileName(path.c_str())};
    layout.writeSettings(out);
    PrintLayout back;
    back.readSettings(out);
    checkRanges(back);
    check(back.OrderLines == layout.OrderLines && back.BorderUnit == layout.BorderUnit &&
          PrintLayout::packFontAttr(back.SubLogFont) == PrintLayout::packFontAttr(layout.SubLogFont));
    return 0;
}
