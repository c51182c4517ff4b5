// The font warm-up: the main thread measuring texts while the warm-up fills the font database,
// the same fonts and widths with and without it, and a program that ends while it runs. Each
// case runs in a child process of its own, whose font database nobody has filled yet.
#include "platform/vcl/FontWarmUp.h"
#include "platform/vcl/Graphics.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestInChild.h"

namespace {

// Set in a child's environment: the child starts a warm-up before it uses any font.
constexpr const char* kWarmUpVariable = "PM_TEST_FONT_WARMUP";

bool warmUpWanted()
{
    const char* v = std::getenv(kWarmUpVariable);
    return v && std::string(v) == "1";
}

struct Measured {
    const char* family;
    int size;   // as TFont::Size: points when positive, pixels when negative
    TFontStyles style;
    const char* text;
};

// The fonts the program's windows ask for (the controls' "Arial", a family only fontconfig's
// substitutes serve, bold and italic, several sizes) and texts of several scripts, so that a
// fallback font is found for some.
const Measured kMeasured[] = {
    {"Arial", -12, 0, "File Edit Image Layer Effects View Window Help"},
    {"Arial", 8, 0, "100%"},
    {"Arial", -12, fsBold, "Brushes"},
    {"Arial", 10, fsItalic, "The quick brown fox"},
    {"Arial Black", -16, 0, "Title"},
    {"MS Sans Serif", 8, 0, "Cancel"},
    {"Arial", -12, 0, "\xC3\x84rger \xCE\xB1\xCE\xB2\xCE\xB3 \xD0\x96\xD0\xB8"},
};

std::string describe(const Measured& m)
{
    std::ostringstream out;
    out << m.family << " " << m.size << " style " << int(m.style) << " \"" << m.text << "\"";
    return out.str();
}

// The extent of the text in the font as the program's canvases measure it.
TSize extentOf(const Measured& m)
{
    TBitmap bitmap;
    bitmap.SetSize(4, 4);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Font->Name = m.family;
    canvas->Font->Size = m.size;
    canvas->Font->Style = m.style;
    return canvas->TextExtent(m.text);
}

// What the process resolves: the family behind each font asked for, the application's default
// font, and every text's extent. One line each, prefixed so that the parent finds them.
std::vector<std::string> resolvedFonts()
{
    std::vector<std::string> lines;
    for (const Measured& m : kMeasured) {
        TFont font;
        font.Name = m.family;
        font.Size = m.size;
        font.Style = m.style;
        const TSize extent = extentOf(m);
        lines.push_back("fontreport: " + describe(m) + " -> " + QFontInfo(toQFont(font)).family().toStdString() +
                        " " + std::to_string(extent.cx) + "x" + std::to_string(extent.cy));
    }
    const QFont app = QGuiApplication::font();
    lines.push_back("fontreport: default " + app.family().toStdString() + " -> " + QFontInfo(app).family().toStdString() +
                    " " + std::to_string(QFontInfo(app).pixelSize()));
    return lines;
}

std::vector<std::string> reportLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("fontreport: ", 0) == 0)
            lines.push_back(line);
    return lines;
}

} // namespace

// ---- run in child processes -----------------------------------------------------------------------

// The main thread measures every text at once, while the warm-up is still filling the database.
TEST(FontWarmUpChild, DISABLED_MeasuresWhileWarming)
{
    const FontWarmUp warmUp;
    ASSERT_TRUE(warmUp.started());
    for (int round = 0; round < 2; ++round)
        for (const Measured& m : kMeasured) {
            const TSize extent = extentOf(m);
            EXPECT_GT(extent.cx, 0) << describe(m);
            EXPECT_GT(extent.cy, 0) << describe(m);
        }
}

// Prints what the process resolves, with a warm-up running or without one.
TEST(FontWarmUpChild, DISABLED_ReportsResolvedFonts)
{
    std::optional<FontWarmUp> warmUp;
    if (warmUpWanted()) {
        warmUp.emplace();
        ASSERT_TRUE(warmUp->started());
    }
    for (const std::string& line : resolvedFonts())
        std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// A program that ends while its warm-up runs (a second start handing its arguments over): the
// process ends normally, with nothing leaked.
TEST(FontWarmUpChild, DISABLED_EndsWhileWarming)
{
    const FontWarmUp warmUp;
    ASSERT_TRUE(warmUp.started());
}

// ---- the cases ------------------------------------------------------------------------------------

TEST(FontWarmUpTest, MainThreadMeasuresWhileTheWarmUpRuns)
{
    const pmtest::ChildRun run = pmtest::runTestInChild("FontWarmUpChild.DISABLED_MeasuresWhileWarming", {});
    EXPECT_TRUE(run.passed()) << run.output;
}

TEST(FontWarmUpTest, ResolvesTheSameFontsAsWithoutIt)
{
    const pmtest::ChildRun without = pmtest::runTestInChild("FontWarmUpChild.DISABLED_ReportsResolvedFonts", {},
                                                            {kWarmUpVariable});
    const pmtest::ChildRun with = pmtest::runTestInChild("FontWarmUpChild.DISABLED_ReportsResolvedFonts",
                                                         {std::string(kWarmUpVariable) + "=1"});
    ASSERT_TRUE(without.passed()) << without.output;
    ASSERT_TRUE(with.passed()) << with.output;
    const std::vector<std::string> expected = reportLines(without.output);
    ASSERT_EQ(expected.size(), std::size(kMeasured) + 1) << without.output;
    EXPECT_EQ(reportLines(with.output), expected);
}

TEST(FontWarmUpTest, ProgramEndingWhileItRunsEndsCleanly)
{
    const pmtest::ChildRun run = pmtest::runTestInChild("FontWarmUpChild.DISABLED_EndsWhileWarming", {});
    EXPECT_TRUE(run.passed()) << run.output;
    EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;
}

// Only the application's thread starts one: a warm-up made on another thread is nothing.
TEST(FontWarmUpTest, StartsOnlyOnTheApplicationThread)
{
    bool startedElsewhere = true;
    std::thread other([&] {
        const FontWarmUp warmUp;
        startedElsewhere = warmUp.started();
    });
    other.join();
    EXPECT_FALSE(startedElsewhere);
    const FontWarmUp here;
    EXPECT_TRUE(here.started());
}
