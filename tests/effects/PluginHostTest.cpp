// The filter plug-in host running the built sample plug-ins on layers of a picture.
#include "effects/EffectSrv.h"
#include "tests/support/BuildPaths.h"
#include "effects/plugins/PluginHost.h"
#include "effects/plugins/PSPluginInfo.h"
#include "effects/plugins/PluginTrust.h"
#include "outside/plugins/PMFilterPlugin.h"

#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/Selection.h"
#include "tests/effects/EffectTestSupport.h"

#include "platform/vcl/Graphics.h"
#include "tests/support/TestSupport.h"
#include "ui/Config.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <string>
#include <vector>

using fxtest::argb;

namespace {

class PluginHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fxtest::loadStrings(); }
    void SetUp() override
    {
        const Config saved = theConfig;
        theConfig.filterPluginDirs = pmtest::binPath("/plugins").c_str();
        theConfig.filterPluginType = 1;
        srv.scanPlugins(&menu, [](TMenuItem*) {});
        theConfig.filterPluginDirs = saved.filterPluginDirs;
        theConfig.filterPluginType = saved.filterPluginType;
        background = picture.background();
        const PixMapARGB32 pattern = fxtest::patternMap(64, 48);
        std::copy(pattern.data(), pattern.data() + 64 * 48, background->pixMap()->data());
        original = fxtest::pixels(*background->pixMap());
    }
    int index(const char* name) const
    {
        for (int i = 0; i < srv.pluginCount(); ++i)
            if (srv.pluginName(i).compare(name) == 0)
                return i;
        ADD_FAILURE() << name << " was not found";
        return -1;
    }
    // What the sample module of that filter was asked to do in its last run.
    std::string log(const char* name) const
    {
        const PSPluginInfo* info = srv.plugin(index(name));
        void* module = info ? dlopen(info->file.c_str(), RTLD_NOW | RTLD_NOLOAD) : nullptr;
        if (!module)
            return "(not loaded)";
        auto fn = reinterpret_cast<const char* (*)()>(dlsym(module, "PMSampleLog"));
        std::string text = fn ? fn() : "(no log)";
        dlclose(module);
        return text;
    }
    bool run(const char* name, PM::Layer& layer) { return srv.runPlugin(index(name), layer, ClipRect(0, 0, 1, 1)); }

    EffectSrv srv;
    TMenuItem menu;
    PM::Picture picture{GSize(64, 48)};
    PM::Layer* background = nullptr;
    std::vector<uint32_t> original;
};

uint32_t inverted(uint32_t p)
{
    return (p & 0xff000000u) | (~p & 0xffffffu);
}

TEST_F(PluginHost, InvertRunsEverySelectorInOrderAndInvertsTheColours)
{
    fxtest::ProgressRecorder progress;
    ASSERT_TRUE(run("Invert", *background));
    EXPECT_EQ(log("Invert"), "1c1 2 3 4 4 4 5") << "three bands of 16 rows";
    const std::vector<uint32_t> after = fxtest::pixels(*background->pixMap());
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], inverted(original[i])) << "pixel " << i << ", alpha kept";
    ASSERT_FALSE(progress.shown.empty());
    EXPECT_EQ(progress.shown.back(), 0) << "the display is reset to 0 of 1";
    EXPECT_EQ(pluginhost::liveBlocks(), 0);
}

// The host converts several pixels at a time: rows of every length, the shortest ones included,
// come back exact, with nothing read or written past a row or a buffer.
TEST_F(PluginHost, InvertIsExactOnRowsOfEveryLength)
{
    for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 17}) {
        SCOPED_TRACE(width);
        auto* object = new PM::Object(GPoint(0, 0), GSize(width, 3), &picture);
        PixMapARGB32& map = *object->pixMap();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                map.row(y)[x] = argb(uint8_t(7 * x + y), uint8_t(200 - x), uint8_t(31 * y + x), uint8_t(255 - x));
        const std::vector<uint32_t> before = fxtest::pixels(map);
        ASSERT_TRUE(picture.insertLayer(object, -1));
        ASSERT_TRUE(run("Invert", *object));
        const std::vector<uint32_t> after = fxtest::pixels(map);
        for (size_t i = 0; i < after.size(); ++i)
            ASSERT_EQ(after[i], inverted(before[i])) << "pixel " << i;
    }
}

TEST_F(PluginHost, SoftSelectionOnTheBackgroundMixesBeforeAndAfter)
{
    Selection& sel = *picture.selection();
    sel.selectAll();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            sel.row(y)[x] = x < 32 ? 128 : 0;
    sel.updateBounds();
    ASSERT_TRUE(run("Invert", *background));
    EXPECT_EQ(log("Invert"), "1c2 2 3 4 4 4 5") << "filter rectangle: the selection's bounds";
    const std::vector<uint32_t> after = fxtest::pixels(*background->pixMap());
    for (int i = 0; i < 64 * 48; ++i) {
        const uint32_t before = original[size_t(i)], inv = inverted(before);
        uint32_t want = before & 0xff000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t s = i % 64 < 32 ? 128 : 0;
            want |= ((s * (inv >> shift & 0xff) + (255 - s) * (before >> shift & 0xff)) / 255) << shift;
        }
        ASSERT_EQ(after[size_t(i)], want) << "pixel " << i;
    }
}

TEST_F(PluginHost, CasesFollowTheLayerAndTheFiltersOwnTable)
{
    // The no-selection case of "Invert selected" cannot be used: nothing runs on the bare background.
    background->pixMap()->fill(argb(10, 20, 30));
    original = fxtest::pixels(*background->pixMap());
    EXPECT_FALSE(run("Invert selected", *background));
    EXPECT_EQ(fxtest::pixels(*background->pixMap()), original);

    // On an object it runs floating; the object's transparent pixels are its mask, not blended.
    auto* object = new PM::Object(GPoint(3, 4), GSize(10, 6), &picture);
    object->pixMap()->fill(argb(200, 100, 50, 0));
    object->pixMap()->row(2)[3] = argb(1, 2, 3, 255);
    ASSERT_TRUE(picture.insertLayer(object, -1));
    ASSERT_TRUE(run("Invert selected", *object));
    EXPECT_EQ(log("Invert selected").substr(0, 3), "1c3");
    EXPECT_EQ(object->pixMap()->row(2)[3], argb(254, 253, 252, 255));
    EXPECT_EQ(object->pixMap()->row(0)[0], argb(55, 155, 205, 0));
}

TEST_F(PluginHost, CancelInParametersLeavesTheLayerAndNeverFinishes)
{
    EXPECT_FALSE(run("Cancelled", *background));
    EXPECT_EQ(log("Cancelled"), "1c1");
    EXPECT_EQ(fxtest::pixels(*background->pixMap()), original);
}

TEST_F(PluginHost, InputRateTwoFeedsEverySecondPixelFromTwiceTheOrigin)
{
    ASSERT_TRUE(run("Tiles", *background));
    EXPECT_EQ(log("Tiles"), "1c1 2 3 4 4 4 4 4 4 4 4 5");
    const PixMapARGB32& map = *background->pixMap();
    // Each quarter is the picture at half size: (x, y) of a tile shows (2x, 2y); the second band
    // of rows starts at row 12 of the half picture, read from row 24.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t src = original[size_t((y % 24) * 2 * 64 + (x % 32) * 2)];
            ASSERT_EQ(map.row(y)[x], (original[size_t(y * 64 + x)] & 0xff000000u) | (src & 0xffffffu))
                << x << "," << y;
        }
    EXPECT_EQ(pluginhost::liveBlocks(), 0) << "the handle the plug-in kept is freed";
}

TEST_F(PluginHost, WhatThePluginHandsBackIsCheckedBeforeUse)
{
    EXPECT_FALSE(run("Unruly", *background));
    // Rectangles are cut to the layer; the short row length ends the loop; the foreign handle
    // has no size and is not freed.
    EXPECT_EQ(log("Unruly"), "1c1 2 3 4 in=0,0,48,64 out=0,0,48,64 4 in=0,0,48,64 out=46,62,48,64 5 size=0");
    EXPECT_EQ(fxtest::pixels(*background->pixMap()), original);
    EXPECT_EQ(pluginhost::liveBlocks(), 0);
}

// A plug-in that throws what is no standard exception ends its run as failed: the layer stays
// as it was, the plug-in's blocks are freed and the host is free for the next run.
TEST_F(PluginHost, AnythingThrownEndsTheRunAsFailed)
{
    bool ok = true;
    EXPECT_NO_THROW(ok = run("Throws", *background));
    EXPECT_FALSE(ok);
    EXPECT_EQ(log("Throws"), "1c1 2 3");
    EXPECT_EQ(fxtest::pixels(*background->pixMap()), original);
    EXPECT_EQ(pluginhost::liveBlocks(), 0);
    EXPECT_TRUE(run("Invert", *background)) << "a later run is not taken for one inside the failed one";
}

// displayPixels draws only on a canvas the host handed out; a context the plug-in made up is
// refused and fails the run, with nothing drawn and the layer unchanged.
TEST_F(PluginHost, DisplayPixelsDrawsOnlyOnAHandedOutCanvas)
{
    EXPECT_FALSE(run("Draws", *background));
    EXPECT_EQ(log("Draws"), "1c1 2 3 shown=-30100");
    EXPECT_EQ(fxtest::pixels(*background->pixMap()), original);

    TBitmap surface;
    surface.SetPixelFormat(pf32bit);
    surface.SetSize(4, 4);
    for (int y = 0; y < 4; ++y)
        std::fill_n(static_cast<uint32_t*>(surface.ScanLine(y)), 4, 0xff000000u);
    {
        const pluginhost::HandedCanvas handed(surface.Canvas());
        char address[32];
        std::snprintf(address, sizeof address, "%llx",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(surface.Canvas())));
        const pmtest::ScopedEnv given("PM_SAMPLE_SURFACE", address);
        EXPECT_TRUE(run("Draws", *background));
        EXPECT_EQ(log("Draws"), "1c1 2 3 shown=0 4 5");
    }
    // Red at (1, 1) .. (2, 2) through the display gamma, which keeps 0 and 255 as they are.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            EXPECT_EQ(static_cast<uint32_t*>(surface.ScanLine(y))[x] & 0xffffffu, inside ? 0xff0000u : 0u)
                << x << "," << y;
        }

    // Once the canvas is taken back it is refused like any other.
    char address[32];
    std::snprintf(address, sizeof address, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(surface.Canvas())));
    const pmtest::ScopedEnv given("PM_SAMPLE_SURFACE", address);
    EXPECT_FALSE(run("Draws", *background));
    EXPECT_EQ(log("Draws"), "1c1 2 3 shown=-30100");
}

// What runs is the very file that was checked: a module put in its place right after the check
// (here from inside the check) is not loaded, and the checked one runs.
TEST_F(PluginHost, AModuleReplacedAfterTheCheckDoesNotRun)
{
    const pmtest::ScratchDir dir;
    const std::string path = dir.write("x.8bf", pmtest::ScratchDir::read(pmtest::binPath("/plugins/invert.8bf")));
    const std::string intruder = dir.write("y.8bf", pmtest::ScratchDir::read(pmtest::binPath("/plugins/cancel.8bf")));
    // A second name of the intruder's file, to ask the loader about it once it was moved.
    ASSERT_EQ(::link(intruder.c_str(), dir.file("y-seen.8bf").c_str()), 0);
    EffectSrv own;
    TMenuItem ownMenu;
    {
        const Config saved = theConfig;
        theConfig.filterPluginDirs = dir.path().c_str();
        theConfig.filterPluginType = 0;
        own.scanPlugins(&ownMenu, [](TMenuItem*) {});
        theConfig.filterPluginDirs = saved.filterPluginDirs;
        theConfig.filterPluginType = saved.filterPluginType;
    }
    int invert = -1;
    for (int i = 0; i < own.pluginCount(); ++i)
        if (own.pluginName(i).compare("Invert") == 0 && own.plugin(i)->file.compare(path.c_str()) == 0)
            invert = i;
    ASSERT_GE(invert, 0);

    bool swapped = false;
    plugintrust::setCheckedStatHook([&](struct stat&) {
        if (!swapped)
            swapped = ::rename(intruder.c_str(), path.c_str()) == 0;
    });
    const bool ran = own.runPlugin(invert, *background, ClipRect(0, 0, 1, 1));
    plugintrust::setCheckedStatHook({});
    ASSERT_TRUE(swapped);
    EXPECT_TRUE(ran) << "the checked module runs";
    std::vector<uint32_t> expected = original;
    std::transform(expected.begin(), expected.end(), expected.begin(), inverted);
    EXPECT_EQ(fxtest::pixels(*background->pixMap()), expected);
    void* intruderLoaded = dlopen(dir.file("y-seen.8bf").c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(intruderLoaded, nullptr) << "the file put in its place was loaded";
    if (intruderLoaded)
        dlclose(intruderLoaded);
}

TEST(PluginHostCases, ChoiceByLayerAndSelection)
{
    struct Case {
        uint8_t usable1, usable2, usable3;
        bool isObject, hasSelection;
        bool ok;
        int filterCase;
    };
    const Case cases[] = {
        {1, 1, 1, true, false, true, 3},  {1, 1, 0, true, false, true, 2},  {1, 0, 0, true, true, true, 1},
        {0, 0, 0, true, false, true, 1},  {1, 1, 1, false, true, true, 2},  {1, 0, 1, false, true, true, 1},
        {1, 1, 1, false, false, true, 1}, {0, 1, 1, false, false, false, 1},
    };
    for (const Case& c : cases) {
        uint8_t info[7][4] = {};
        const uint8_t u[3] = {c.usable1, c.usable2, c.usable3};
        for (int i = 0; i < 3; ++i)
            info[i][0] = info[i][1] = u[i];
        // Usable means both handlings non-zero.
        info[4][0] = 1;
        int filterCase = 0;
        EXPECT_EQ(pluginhost::chooseFilterCase(info, c.isObject, c.hasSelection, filterCase), c.ok);
        EXPECT_EQ(filterCase, c.filterCase) << int(c.usable1) << int(c.usable2) << int(c.usable3) << c.isObject
                                            << c.hasSelection;
    }
}

TEST(PluginHostLimits, LayersBeyondTheProtocolsRectanglesAreRefused)
{
    bool called = false;
    static bool* calledPtr = nullptr;
    calledPtr = &called;
    for (const GSize size : {GSize(32768, 1), GSize(1, 32768)}) {
        PixMapARGB32 source(size), target(size);
        PluginRunRecord run;
        run.source = &source;
        run.target = &target;
        run.width = size.width;
        run.height = size.height;
        run.entryPoint = [](int16_t, FilterRecord*, intptr_t*, int16_t*) { *calledPtr = true; };
        run.filterCaseInfo[0][0] = run.filterCaseInfo[0][1] = 1;
        EXPECT_FALSE(pluginhost::runFilterPlugin(run));
    }
    EXPECT_FALSE(called);
}

// Escape pressed while the plug-in runs makes the abort procedure answer true; before, false.
TEST(PluginHostAbort, EscapeDuringTheRunIsSeenByAbort)
{
    static QWindow* window = nullptr;
    static std::vector<bool> answers;
    QWindow shown;
    shown.resize(50, 50);
    shown.show();
    window = &shown;
    answers.clear();
    PixMapARGB32 source = fxtest::patternMap(8, 6);
    PixMapARGB32 target(source);
    PluginRunRecord run;
    run.source = &source;
    run.target = &target;
    run.width = 8;
    run.height = 6;
    run.filterCaseInfo[0][0] = run.filterCaseInfo[0][1] = 1;
    run.entryPoint = [](int16_t selector, FilterRecord* fr, intptr_t*, int16_t* result) {
        *result = 0;
        if (selector != 4)
            return;
        answers.push_back(fr->abortProc());
        QTest::keyClick(window, Qt::Key_Escape);
        answers.push_back(fr->abortProc());
        *result = -128;  // the plug-in stops as the user asked
    };
    EXPECT_FALSE(pluginhost::runFilterPlugin(run));
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

// Output handlings that ask the host to take a matte out (2, 3, 4) or that are not settled (9)
// store what the plug-in wrote, as a plain copy does.
TEST(PluginHostOutput, EveryOutputHandlingStoresThePluginsPixels)
{
    static int writes = 0;
    for (const uint8_t handling : {1, 2, 3, 4, 9}) {
        SCOPED_TRACE(int(handling));
        PixMapARGB32 source = fxtest::patternMap(8, 6);
        PixMapARGB32 target(source);
        PluginRunRecord run;
        run.source = &source;
        run.target = &target;
        run.width = 8;
        run.height = 6;
        run.isObject = true;  // a mask: the layer's alpha
        run.area = ClipRect(0, 0, 8, 6);
        for (auto& info : run.filterCaseInfo) {
            info[0] = 1;
            info[1] = handling;
        }
        writes = 0;
        run.entryPoint = [](int16_t selector, FilterRecord* fr, intptr_t*, int16_t* result) {
            *result = 0;
            if (selector == 3)
                fr->outRect = fr->inRect = PMRect{0, 0, 6, 8};
            if (selector == 4) {
                // Each pixel gets R, G, B = column, row, 77.
                auto* out = static_cast<uint8_t*>(fr->outData);
                for (int y = 0; y < 6; ++y)
                    for (int x = 0; x < 8; ++x) {
                        uint8_t* p = out + y * fr->outRowBytes + x * 3;
                        p[0] = uint8_t(x);
                        p[1] = uint8_t(y);
                        p[2] = 77;
                    }
                ++writes;
                fr->outRect = fr->inRect = PMRect{0, 0, 0, 0};
            }
        };
        ASSERT_TRUE(pluginhost::runFilterPlugin(run));
        EXPECT_EQ(writes, 1);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(target.row(y)[x], (source.row(y)[x] & 0xff000000u) | argb(uint32_t(x), uint32_t(y), 77, 0))
                    << x << "," << y;
    }
}

} // namespace
