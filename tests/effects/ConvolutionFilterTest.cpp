// The user filter: its parameters and their ranges, the presets file and the panel's fields,
// preset list, Save and Delete driven through its window.
#include "effects/EffectSrv.h"
#include "effects/blur/ConvolutionPresets.h"
#include "effects/blur/FxConvolution.h"
#include "effects/blur/TFxConvolutionDlg.h"
#include "tests/effects/EffectTestSupport.h"
#include "tests/gui/SkinTestSupport.h"
#include "tests/support/WindowInput.h"

#include "libs/GCL/GParamSet.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/InputEvents.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/skin/EditDlg.h"

#include <QApplication>
#include <QWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace fxtest;

namespace {

// Builds one preset record in the layout the presets file uses: a zero-padded name at byte 0, then
// little-endian int32 fields. Only the centre weight, divisor and bias are set, so every other
// kernel weight stays 0.
std::vector<uint8_t> record(const std::string& name, int centre, int divisor, int bias)
{
    std::vector<uint8_t> r(kConvolutionRecordSize, 0);
    std::copy(name.begin(), name.end(), r.begin());
    // Writes v least significant byte first, four bytes from offset at; a negative value is
    // written as its two's complement bytes.
    auto put = [&r](size_t at, int32_t v) {
        for (int k = 0; k < 4; ++k)
            r[at + k] = uint8_t(uint32_t(v) >> (8 * k));
    };
    // The kernel's 25 weights follow the 256-byte name field, four bytes each, so index 12, the
    // centre of the 5x5 grid, sits at 256 + 48 = 304.
    put(256 + 4 * 12, centre);
    // The 25 weights end at 256 + 100 = 356, where the divisor begins; the bias follows at 360.
    put(356, divisor);
    put(360, bias);
    put(364, 0x7A7A7A7A); // the unused bytes are never read
    return r;
}

// A folder of the test's own for presets files, removed afterwards.
struct TempFolder {
    TempFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        // Falls back to /tmp when TMPDIR is unset or empty; the seed and test name keep one test's
        // folder apart from another's.
        path = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
               ("convolution-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run under the same name before the folder is made
        // anew.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
    std::filesystem::path path;
};

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, since the stream iterator starts at end.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Opening without append truncates, so this replaces any earlier contents of the file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class ConvolutionPanel : public ::testing::Test {
protected:
    // The string tables and skins context are made once for the whole suite and shared by every
    // panel test.
    static void SetUpTestSuite()
    {
        loadStrings();
        skins = new skintest::SkinsInContext();
    }
    static void TearDownTestSuite()
    {
        delete skins;
        skins = nullptr;
    }
    static inline skintest::SkinsInContext* skins = nullptr;
};

} // namespace

TEST(ConvolutionFilter, DefaultsAreTheIdentityAndOutsideValuesAreHeldInRange)
{
    FxConvolution fx;
    EXPECT_EQ(fx.effectId(), 35);
    EXPECT_EQ(fx.groupCode(), 14000);
    // The effect reports no identity even with the default kernel, so a caller will still run it.
    EXPECT_FALSE(fx.isIdentity()) << "even the identity kernel is applied";
    const PixMapARGB32 src = patternMap(7, 5, 3);
    PixMapARGB32 dst = filledMap(7, 5, argb(9, 9, 9, 0x44));
    // With the identity kernel each pixel keeps the source's colour bytes and takes its alpha byte
    // from dst, checked for all 7 x 5 = 35 pixels.
    ASSERT_TRUE(fx.apply(GRect(0, 0, 7, 5), dst, src, nullptr));
    for (int i = 0; i < 35; ++i)
        ASSERT_EQ(dst.data()[i], (src.data()[i] & 0x00FFFFFFu) | 0x44000000u) << i;

    // A parameter set from elsewhere: weights, divisor and bias outside the panel's ranges.
    struct Case {
        int32_t weight, divisor, bias;
        int32_t heldWeight, heldDivisor, heldBias;
    };
    // Each case gives the stored values and what the effect holds: weights and bias clamp to
    // -255..255, the divisor to 1..255, and in-range values pass unchanged.
    for (const Case& c : {Case{300, 0, -999, 255, 1, -255}, Case{-300, 400, 999, -255, 255, 255},
                          Case{-3, 2, 10, -3, 2, 10}}) {
        GParamSet set;
        int32_t kernel[25] = {};
        kernel[12] = c.weight;
        set.setIntArray("Kernel", kernel, 25);
        set.setInt("Divisor", c.divisor);
        set.setInt("Bias", c.bias);
        fx.loadParams(set);
        EXPECT_EQ(fx.kernel[12], c.heldWeight);
        EXPECT_EQ(int(fx.divisor), c.heldDivisor);
        EXPECT_EQ(int(fx.bias), c.heldBias);
        GParamSet stored;
        // Storing after loading shows the clamped weight is what gets saved, not the value that
        // came in.
        fx.storeParams(stored);
        int32_t back[25];
        ASSERT_TRUE(stored.getIntArray("Kernel", back, 25));
        EXPECT_EQ(back[12], c.heldWeight);
    }
    // A divisor of 0 once divided by zero; held at 1, a sum of -3 with bias 10 gives 7.
    GParamSet zero;
    // This set carries only a divisor, so the centre weight -3 and bias 10 from the last case stay
    // in the effect.
    zero.setInt("Divisor", 0);
    fx.loadParams(zero);
    const PixMapARGB32 one = filledMap(3, 3, argb(1, 1, 1));
    PixMapARGB32 out(one);
    ASSERT_TRUE(fx.apply(GRect(0, 0, 3, 3), out, one, nullptr));
    // Index 4 is the centre of the 3x3 map.
    EXPECT_EQ(out.data()[4], argb(7, 7, 7));

    // Reset restores the identity kernel, centre weight 1 and the rest 0, with divisor 1 and bias
    // 0.
    fx.resetParams();
    EXPECT_EQ(fx.kernel[12], 1);
    EXPECT_EQ(fx.kernel[11], 0);
    EXPECT_EQ(int(fx.divisor), 1);
    EXPECT_EQ(int(fx.bias), 0);
}

TEST(ConvolutionFilter, PresetsFileRecords)
{
    std::vector<uint8_t> bytes;
    for (const auto& r : {record("Sharp", 5, 1, 0), record("Odd", -2, 0, 300)})
        bytes.insert(bytes.end(), r.begin(), r.end());
    // Trailing bytes from 1 up to one less than a whole record never yield a third preset.
    for (size_t extra : {size_t(0), size_t(1), size_t(200), kConvolutionRecordSize - 1}) {
        std::vector<uint8_t> file = bytes;
        file.resize(bytes.size() + extra, 0x55);
        GParamSetVector presets;
        parseConvolutionPresets(file.data(), file.size(), presets);
        ASSERT_EQ(presets.size(), 2u) << "a record cut short is dropped: " << extra;
        EXPECT_EQ(presets[0]->name(), GString("Sharp"));
        int32_t kernel[25];
        ASSERT_TRUE(presets[1]->getIntArray("Kernel", kernel, 25));
        EXPECT_EQ(kernel[12], -2);
        int32_t divisor = -1, bias = -1;
        ASSERT_TRUE(presets[1]->getInt("Divisor", divisor));
        ASSERT_TRUE(presets[1]->getInt("Bias", bias));
        // Parsing keeps the raw divisor 0 and bias 300; only loading into the effect clamps them.
        EXPECT_EQ(divisor, 0) << "the file's values as stored; the effect holds them in range";
        EXPECT_EQ(bias, 300);
        std::vector<uint8_t> written = convolutionPresetBytes(presets);
        ASSERT_EQ(written.size(), bytes.size());
        // Everything but the unused bytes comes back.
        for (size_t i = 0; i < written.size(); ++i)
            if (i % kConvolutionRecordSize < 364) {
                ASSERT_EQ(written[i], bytes[i]) << i;
            }
    }

    // A name field without a zero byte is read to 255 bytes.
    std::vector<uint8_t> full(kConvolutionRecordSize, 'N');
    GParamSetVector named;
    parseConvolutionPresets(full.data(), full.size(), named);
    ASSERT_EQ(named.size(), 1u);
    // The name stops at 255 of the 256 bytes even when no zero byte is found.
    EXPECT_EQ(named[0]->name().length(), 255);
    // Byte 255 is the last byte of the name field, so a full-length name still ends with a zero.
    EXPECT_EQ(convolutionPresetBytes(named)[255], 0) << "and written back terminated";
}

TEST(ConvolutionFilter, SavingReplacesTheFileOrLeavesItAsItWas)
{
    TempFolder folder;
    const std::string path = folder.file("filtermatrix.dat");
    const std::vector<uint8_t> old = record("Old", 1, 1, 0);
    writeFile(path, old);
    GParamSetVector presets;
    loadConvolutionPresets(path, presets);
    ASSERT_EQ(presets.size(), 1u);
    auto extra = std::make_unique<GParamSet>();
    extra->setName("New");
    // The unique_ptr guards the new set until push_back, then release hands the raw pointer to the
    // vector.
    presets.push_back(extra.release());
    ASSERT_TRUE(saveConvolutionPresets(path, presets));
    // Saving writes one whole record per preset, here the reloaded one and the new one.
    EXPECT_EQ(fileBytes(path).size(), 2 * kConvolutionRecordSize);

    // A folder that cannot be written keeps the file as it is.
    writeFile(path, old);
    // Leaves the folder readable and searchable but not writable for its owner.
    std::filesystem::permissions(folder.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool refused = !saveConvolutionPresets(path, presets);
    // Rights are restored before any check, so TempFolder can remove the folder even if the check
    // fails.
    std::filesystem::permissions(folder.path, std::filesystem::perms::owner_all);
    // A process with rights over every folder can save anyway, and then there is nothing to check.
    if (refused)
        EXPECT_EQ(fileBytes(path), old);
    else
        GTEST_LOG_(INFO) << "running with rights over every folder: the refusal is not shown";

    // A missing file gives no presets.
    GParamSetVector none;
    loadConvolutionPresets(folder.file("missing.dat"), none);
    EXPECT_TRUE(none.empty());
}

TEST_F(ConvolutionPanel, WithoutAPresetsFileTheEffectIsMadeWithAnEmptyList)
{
    EffectSrv service;
    // 35 is the same id FxConvolution reports, so the service gives back a convolution effect with
    // its panel.
    std::unique_ptr<PM::Effect> made(service.createEffect(35));
    ASSERT_NE(made, nullptr);
    auto* fx = dynamic_cast<FxConvolution*>(made.get());
    ASSERT_NE(fx, nullptr);
    auto* panel = dynamic_cast<TFxConvolutionDlg*>(fx->panel());
    ASSERT_NE(panel, nullptr);
    TempFolder folder;
    // The path lies inside a subfolder that does not exist, so no presets file can be found.
    panel->setPresetsPath(folder.file("absent/filtermatrix.dat"));
    panel->loadMatrices();
    EXPECT_TRUE(panel->presets().empty());
    EXPECT_EQ(panel->PresetList()->itemCount(), 0);
    // The fields still show the default identity kernel and divisor.
    EXPECT_EQ(panel->KernelEdit(12)->Text(), "1");
    EXPECT_EQ(panel->DivisorEdit()->Text(), "1");
}

TEST_F(ConvolutionPanel, TypedNumbersAreReadWithinTheirRanges)
{
    FxConvolution fx;
    auto* panel = static_cast<TFxConvolutionDlg*>(fx.panel());
    panel->Show();
    struct Case {
        const char* what;
        TEdit* edit;
        const char* typed;
        int expected;
        std::string shown;
    };
    // A lone minus is left as typed and reads as 0, while text that is no number is replaced by 0;
    // numbers out of range are shown and stored clamped.
    const Case cases[] = {
        {"weight above the range", panel->KernelEdit(3), "300", 255, "255"},
        {"weight below it", panel->KernelEdit(7), "-999", -255, "-255"},
        {"weight", panel->KernelEdit(12), "-4", -4, "-4"},
        {"a lone minus", panel->KernelEdit(0), "-", 0, "-"},
        {"no number", panel->KernelEdit(1), "x", 0, "0"},
        {"divisor 0", panel->DivisorEdit(), "0", 1, "1"},
        {"divisor", panel->DivisorEdit(), "9", 9, "9"},
        {"bias", panel->BiasEdit(), "-300", -255, "-255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaving the field is what commits the typed text to the effect.
        pmtest::typeAndLeave(*c.edit, c.typed);
        EXPECT_EQ(c.edit->Text(), c.shown);
        // Kernel fields carry their kernel index in Tag, which picks the weight to compare.
        const int value = c.edit == panel->DivisorEdit() ? int(fx.divisor)
                          : c.edit == panel->BiasEdit()  ? int(fx.bias)
                                                         : fx.kernel[c.edit->Tag];
        EXPECT_EQ(value, c.expected);
    }
    // Loading the fields from the effect changes nothing back.
    fx.kernel[5] = 77;
    // UpdateControls copies the effect's values into the fields; filling them must not write back
    // and alter the effect.
    panel->UpdateControls();
    EXPECT_EQ(panel->KernelEdit(5)->Text(), "77");
    EXPECT_EQ(fx.kernel[5], 77);
}

TEST_F(ConvolutionPanel, PresetsAreChosenSavedAndDeleted)
{
    TempFolder folder;
    const std::string path = folder.file("filtermatrix.dat");
    std::vector<uint8_t> bytes = record("Double", 2, 1, 0);
    const std::vector<uint8_t> second = record("Bright", 1, 1, 40);
    bytes.insert(bytes.end(), second.begin(), second.end());
    writeFile(path, bytes);

    FxConvolution fx;
    auto* panel = static_cast<TFxConvolutionDlg*>(fx.panel());
    panel->setPresetsPath(path);
    panel->loadMatrices();
    ASSERT_EQ(panel->PresetList()->itemCount(), 2);
    EXPECT_EQ(panel->PresetList()->getItemsText(), GString("Double\nBright\n")) << "one line each, in file order";
    panel->Show();
    pmtest::showActive(*panel);

    // Choosing a preset loads it into the effect and the fields.
    panel->PresetList()->getBox()->SetFocus();
    // Two Down keys leave the second preset, Bright, chosen, and choosing it loads its bias 40.
    pmtest::keyClick(*panel->PresetList()->getBox(), Qt::Key_Down);
    pmtest::keyClick(*panel->PresetList()->getBox(), Qt::Key_Down);
    ASSERT_EQ(panel->PresetList()->getItemIndex(), 1);
    EXPECT_EQ(int(fx.bias), 40);
    EXPECT_EQ(panel->BiasEdit()->Text(), "40");

    // Delete removes the chosen one from the list and the file.
    pmtest::mouseClick(*panel->DeleteButton()->getHost(), TPoint(30, 12));
    ASSERT_EQ(panel->presets().size(), 1u);
    ASSERT_EQ(fileBytes(path).size(), kConvolutionRecordSize);
    // The record left in the file is Double's, matching up to the unused bytes.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 364, fileBytes(path).begin()));

    // Save asks for a name and appends the current kernel, an existing name too.
    struct Case {
        const char* what;
        bool ok;
        size_t presets;
    };
    for (const Case& c : {Case{"cancelled", false, 1}, Case{"named like the first", true, 2}}) {
        SCOPED_TRACE(c.what);
        // The bias set here is what a successful Save stores, checked as 12 after rereading.
        fx.bias = 12;
        // Answers the name dialog once its loop runs; one that stayed open is ended after that.
        auto modalNameDialog = [] {
            // Takes the last modal TEditDlg found among the top-level windows, or null when none
            // is open.
            TEditDlg* found = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = dynamic_cast<TEditDlg*>(pmvcl::controlOfWidget(w)); d && d->Modal())
                    found = d;
            return found;
        };
        // Answers the name dialog once its loop runs (the timer comes back until it does, a
        // bounded number of times); one that stayed open after the answer is ended.
        int tries = 0;
        std::function<void()> answer = [&] {
            TEditDlg* dialog = modalNameDialog();
            if (!dialog) {
                // The name dialog opens inside the Save click, so the answer is posted beforehand
                // and retried on each turn of the event loop, up to 200 times.
                if (++tries < 200)
                    QTimer::singleShot(0, qApp, answer);
                else
                    ADD_FAILURE() << "no name dialog";
                return;
            }
            if (c.ok) {
                dialog->SetText("Double");
                pmtest::mouseClick(*dialog->GetOkButton()->getHost(), TPoint(30, 12));
            } else {
                pmtest::mouseClick(*dialog->GetCancelButton()->getHost(), TPoint(30, 12));
            }
            // On the next loop turn a dialog still open counts as a failure and is aborted so the
            // Save click can return.
            QTimer::singleShot(0, qApp, [modalNameDialog] {
                if (TEditDlg* open = modalNameDialog()) {
                    ADD_FAILURE() << "the name dialog stayed open";
                    open->SetModalResult(mrAbort);
                }
            });
        };
        QTimer::singleShot(0, qApp, answer);
        // Save blocks in the dialog's modal loop, where the posted answer runs; the counts are
        // checked only after it closes.
        pmtest::mouseClick(*panel->SaveButton()->getHost(), TPoint(30, 12));
        // Cancelling keeps one preset; naming it like the existing Double still appends a second
        // record.
        EXPECT_EQ(panel->presets().size(), c.presets);
        EXPECT_EQ(fileBytes(path).size(), c.presets * kConvolutionRecordSize);
    }
    GParamSetVector reread;
    loadConvolutionPresets(path, reread);
    ASSERT_EQ(reread.size(), 2u);
    // The duplicate name did not replace the first Double; it was added at the end.
    EXPECT_EQ(reread[1]->name(), GString("Double"));
    int32_t bias = 0;
    ASSERT_TRUE(reread[1]->getInt("Bias", bias));
    EXPECT_EQ(bias, 12);

    // Delete with nothing chosen rewrites the file with the list unchanged.
    panel->PresetList()->setItemIndex(-1, false);
    // The file is removed first, so its existence afterwards shows Delete wrote it again.
    std::filesystem::remove(path);
    pmtest::mouseClick(*panel->DeleteButton()->getHost(), TPoint(30, 12));
    EXPECT_EQ(panel->presets().size(), 2u);
    // With nothing chosen no preset is removed, yet both records are written back.
    EXPECT_EQ(fileBytes(path).size(), 2 * kConvolutionRecordSize);
}
