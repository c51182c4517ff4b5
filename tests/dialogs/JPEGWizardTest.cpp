// The save-for-internet dialog: its estimate texts, one compression per quiet period while the
// settings change, the quality edit's clamping, and what OK and Cancel leave in the JPEG save
// options.
#include "dialogs/files/TJPEGWizard.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GTimer.h"
#include "libs/GUI/NumberEdit.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TestClock.h"

#include <memory>
#include <string>

namespace {

// Each test starts with the loader's save options for format 5 reset to quality 60 with both
// switches off, and a 64 x 48 picture whose channels vary across it.
class JPEGWizardTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        options = loaderSrv().saveOptions(GImageFormat(5));
        ASSERT_NE(options, nullptr);
        store(60, false, false);
        picture = std::make_unique<PM::Picture>(GSize(64, 48));
        PixMapARGB32* map = picture->layer(0)->pixMap();
        // Red runs x * 4 up to 252, green y * 5 up to 235, blue (x * y) & 255, alpha opaque; the
        // byte count therefore changes with quality, as checked below.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                map->row(y)[x] = 0xFF000000u | std::uint32_t(x * 4) << 16 | std::uint32_t(y * 5) << 8 | std::uint32_t((x * y) & 255);
    }
    // Each setter must succeed; an ASSERT in a void helper returns only from the helper, not from
    // the test.
    void store(int quality, bool progressive, bool holdExif)
    {
        ASSERT_TRUE(options->setInt("Quality", quality));
        ASSERT_TRUE(options->setBool("Progressive", progressive));
        ASSERT_TRUE(options->setBool("HoldExif", holdExif));
    }
    int storedQuality() const
    {
        // Stays -1 if the read fails, which fails the test as well.
        std::int32_t q = -1;
        EXPECT_TRUE(options->getInt("Quality", q));
        return q;
    }
    bool storedBool(const char* key) const
    {
        bool b = false;
        EXPECT_TRUE(options->getBool(key, b));
        return b;
    }
    static std::string caption(TLabel* label) { return label->Caption(); }

    GParamSet* options = nullptr;
    std::unique_ptr<PM::Picture> picture;
};

TEST_F(JPEGWizardTest, EstimatesGiveSizeFactorAndDownloadTimes)
{
    const struct {
        int bytes, width, height;
        const char* texts[6];
    } cases[] = {
        {51200, 640, 480,
         {"Size of output file: \t 51200 bytes, 50.0 kB", "Compression factor: \t 1/18.0 ", "@ 56 KBps:  7.3 s",
          "@ 64 KBps:  6.4 s", "@ 128 KBps: 3.2 s", "@ 384 KBps: 1.1 s"}},
        {1000, 10, 10,
         {"Size of output file: \t 1000 bytes, 1.0 kB", "Compression factor: \t 1/0.3 ", "@ 56 KBps:  0.1 s",
          "@ 64 KBps:  0.1 s", "@ 128 KBps: 0.1 s", "@ 384 KBps: 0.0 s"}},
        // A picture too large for 32-bit products still gets its factor.
        {2000000000, 60000, 60000,
         {"Size of output file: \t 2000000000 bytes, 1953125.0 kB", "Compression factor: \t 1/5.4 ",
          "@ 56 KBps:  285714.3 s", "@ 64 KBps:  250000.0 s", "@ 128 KBps: 125000.0 s", "@ 384 KBps: 41666.7 s"}},
        // Nothing compressed yet: no figure rather than a division by zero.
        {0, 640, 480,
         {"Size of output file: \t \u2013", "Compression factor: \t \u2013", "@ 56 KBps:  \u2013", "@ 64 KBps:  \u2013",
          "@ 128 KBps: \u2013", "@ 384 KBps: \u2013"}},
    };
    // First case: 51200 / 1024 = 50.0 kB, 640 * 480 * 3 / 51200 = 18.0, 51200 * 8 / 56000 = 7.3 s
    // and 51200 * 8 / 384000 = 1.07, shown as 1.1. The second gives 10 * 10 * 3 / 1000 = 0.3 and
    // the third 60000 * 60000 * 3 / 2000000000 = 5.4.
    for (const auto& c : cases) {
        const auto texts = TJPEGWizard::Estimates(c.bytes, c.width, c.height);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(std::string(texts[std::size_t(i)].c_str()), c.texts[i]) << c.bytes << " text " << i;
    }
}

// The dialog opens compressed with the stored settings and its texts filled; a drag of the bar
// over 20 steps in 100 ms compresses once, 150 ms after the last step.
TEST_F(JPEGWizardTest, ADragCompressesOnce150MsAfterTheLastStep)
{
    // Time moves only through clock.advance, which fires the wizard's timer.
    pmtest::TestClock clock;
    TJPEGWizard wizard(nullptr, picture.get(), &loaderSrv());
    EXPECT_EQ(wizard.GetCaption(), "Save for Internet...");
    // Constructing the wizard has already compressed once.
    EXPECT_EQ(wizard.Compressions(), 1);
    ASSERT_GT(wizard.ByteCount(), 0);
    EXPECT_EQ(wizard.QualityBar()->Position(), 60);
    EXPECT_EQ(wizard.QualityEdit()->Text(), "60");
    const auto opened = TJPEGWizard::Estimates(wizard.ByteCount(), 64, 48);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(caption(wizard.EstimateLabel(i)), opened[std::size_t(i)].c_str());
    const int firstBytes = wizard.ByteCount();

    ASSERT_TRUE(pmtest::showActive(wizard));
    wizard.QualityBar()->SetFocus();
    // Twenty steps 5 ms apart take the bar from 60 to 80, the last at 95 ms; each restarts the 150
    // ms quiet period, so none compresses yet.
    for (int step = 0; step < 20; ++step) {
        if (step > 0)
            clock.advance(5);
        pmtest::keyClick(*wizard.QualityBar(), Qt::Key_Right);
    }
    EXPECT_EQ(wizard.QualityBar()->Position(), 80);
    EXPECT_EQ(wizard.QualityEdit()->Text(), "80") << "the edit follows every step";
    EXPECT_EQ(wizard.Compressions(), 1);
    // Nothing 149 ms after the last step; the 150th ms brings the compression.
    clock.advance(149);
    EXPECT_EQ(wizard.Compressions(), 1);
    clock.advance(1);
    EXPECT_EQ(wizard.Compressions(), 2);
    // The timer stops after firing, so 1000 ms more bring no third compression.
    EXPECT_FALSE(wizard.UpdateTimer()->isRunning());
    EXPECT_GT(wizard.ByteCount(), firstBytes) << "quality 80 writes more than 60";
    const auto after = TJPEGWizard::Estimates(wizard.ByteCount(), 64, 48);
    EXPECT_EQ(caption(wizard.EstimateLabel(0)), after[0].c_str());
    clock.advance(1000);
    EXPECT_EQ(wizard.Compressions(), 2);

    // Either box restarts the quiet period too.
    pmtest::mouseClick(*wizard.ProgressiveBox(), TPoint(6, wizard.ProgressiveBox()->Height() / 2));
    EXPECT_TRUE(wizard.Progressive());
    // The Exif click 100 ms after the progressive one restarts the period, so compression follows
    // 150 ms after the second click, not the first.
    clock.advance(100);
    pmtest::mouseClick(*wizard.ExifBox(), TPoint(6, wizard.ExifBox()->Height() / 2));
    clock.advance(149);
    EXPECT_EQ(wizard.Compressions(), 2);
    clock.advance(1);
    EXPECT_EQ(wizard.Compressions(), 3);
}

TEST_F(JPEGWizardTest, TypedQualityIsClampedAndMovesTheBar)
{
    pmtest::TestClock clock;
    TJPEGWizard wizard(nullptr, picture.get(), &loaderSrv());
    ASSERT_TRUE(pmtest::showActive(wizard));
    const struct {
        const char* typed;
        int quality;
    } cases[] = {{"150", 100}, {"0", 1}, {"35", 35}};
    // 150 is clamped to 100 and 0 to 1; 35 is kept.
    int compressions = wizard.Compressions();
    for (const auto& c : cases) {
        // Leaving the edit commits the typed text and starts the quiet period; 150 ms later
        // exactly one compression follows.
        pmtest::typeAndLeave(*wizard.QualityEdit(), c.typed);
        EXPECT_EQ(wizard.QualityEdit()->Text(), std::to_string(c.quality)) << c.typed;
        EXPECT_EQ(wizard.QualityBar()->Position(), c.quality) << c.typed;
        EXPECT_EQ(wizard.Quality(), c.quality) << c.typed;
        clock.advance(150);
        EXPECT_EQ(wizard.Compressions(), ++compressions) << c.typed;
    }
}

// OK writes the three settings into the JPEG save options; Cancel writes nothing.
TEST_F(JPEGWizardTest, OkStoresTheSettingsAndCancelNothing)
{
    // Cancel first, then OK; each pass resets the options to 60, off, off so both start alike.
    for (bool ok : {false, true}) {
        store(60, false, false);
        pmtest::TestClock clock;
        TJPEGWizard wizard(nullptr, picture.get(), &loaderSrv());
        ASSERT_TRUE(pmtest::showActive(wizard));
        pmtest::typeAndLeave(*wizard.QualityEdit(), "90");
        // Both boxes start off and are ticked on, so OK stores true for each.
        pmtest::mouseClick(*wizard.ProgressiveBox(), TPoint(6, wizard.ProgressiveBox()->Height() / 2));
        pmtest::mouseClick(*wizard.ExifBox(), TPoint(6, wizard.ExifBox()->Height() / 2));
        click(ok ? wizard.OkButton() : wizard.CancelButton());
        EXPECT_EQ(wizard.ModalResult(), ok ? mrOk : mrCancel);
        EXPECT_EQ(storedQuality(), ok ? 90 : 60) << ok;
        EXPECT_EQ(storedBool("Progressive"), ok) << ok;
        EXPECT_EQ(storedBool("HoldExif"), ok) << ok;
    }
}

// Keeping Exif data for a picture that has none writes no Exif segment: the byte count is that
// of the same settings without it.
TEST_F(JPEGWizardTest, HoldExifWithoutExifAddsNoSegment)
{
    store(70, false, false);
    int without = 0;
    {
        TJPEGWizard wizard(nullptr, picture.get(), &loaderSrv());
        without = wizard.ByteCount();
    }
    // Same quality as the first wizard; only HoldExif is switched on.
    store(70, false, true);
    TJPEGWizard wizard(nullptr, picture.get(), &loaderSrv());
    EXPECT_TRUE(wizard.HoldExif());
    EXPECT_EQ(wizard.ByteCount(), without);
    // The picture has no Exif data at all.
    EXPECT_EQ(picture->exif(), nullptr);
    // The result map holds the decoded JPEG: close to the source, not a copy of it.
    const PixMapARGB32* source = picture->layer(0)->pixMap();
    int differing = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint32_t a = source->row(y)[x], b = wizard.ResultMap()->row(y)[x];
            differing += a != b;
            // Alpha is 255 in every decoded pixel; only the green channel is compared, within 40.
            EXPECT_EQ(b >> 24, 255u);
            EXPECT_NEAR(int((a >> 8) & 255), int((b >> 8) & 255), 40);
        }
    EXPECT_GT(differing, 0);
}

} // namespace
