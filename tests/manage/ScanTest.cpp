// Scanning through the TWAIN stand-in from SANE's "test" device, offscreen: each kind of sheet
// the device makes opens as the picture another SANE front end (scanimage) reads from the same
// device, three-pass equals one-pass, the feeder's sheets open in order, failures give no picture
// and end the scan, Close ends it without one, the chosen source lasts, and the resolution.
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "manage/scan/PImport.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/picture/PictureServices.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/twain/SaneLibrary.h"
#include "platform/twain/Twain.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/ThreadMessages.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/SaneTestDevice.h"
#include "tests/support/ScanWindow.h"
#include "tests/support/TestInChild.h"
#include "tests/support/TestSupport.h"
#include "ui/MainWindowServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <pthread.h>

namespace {

using pmtest::ScanWindow;

// A picture read from a PNM file: 0xFFRRGGBB pixels.
struct Pnm {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

bool readPnm(const std::string& path, Pnm& out)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic;
    auto next = [&in]() {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        int v = 0;
        in >> v;
        return v;
    };
    out.width = next();
    out.height = next();
    const int maxval = magic == "P4" ? 1 : next();
    in.get();
    const int channels = magic == "P6" ? 3 : 1;
    const int bytesPerSample = maxval > 255 ? 2 : 1;
    out.pixels.assign(std::size_t(out.width) * out.height, 0);
    if (magic == "P4") {
        const int rowBytes = (out.width + 7) / 8;
        std::vector<unsigned char> row(rowBytes);
        for (int y = 0; y < out.height; ++y) {
            in.read(reinterpret_cast<char*>(row.data()), rowBytes);
            for (int x = 0; x < out.width; ++x)
                out.pixels[y * out.width + x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFF000000u : 0xFFFFFFFFu;
        }
        return bool(in);
    }
    for (std::uint32_t& p : out.pixels) {
        std::uint32_t c[3];
        for (int i = 0; i < channels; ++i) {
            unsigned char b[2] = {0, 0};
            in.read(reinterpret_cast<char*>(b), bytesPerSample);
            c[i] = b[0];   // the high byte comes first
        }
        p = channels == 3 ? 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2] : 0xFF000000u | c[0] * 0x010101u;
    }
    return bool(in);
}

class ScanTest : public ::testing::Test {
protected:
    // SANE reads where its configuration lives once per process, so every test of the program
    // shares one folder.
    static void SetUpTestSuite()
    {
        static pmtest::ScratchDir shared;
        sharedDir = &shared;
        std::ofstream(shared.file("dll.conf")) << "test\n";
        ::setenv("SANE_CONFIG_DIR", shared.path().c_str(), 1);
        pmtest::keepSaneTestModuleLoaded();
    }
    void SetUp() override
    {
        MainWindowServices& s = mainWindowServices();
        s.addPictureWindow = [this](PM::Picture* p) {
            pictures.emplace_back(p);
            return true;
        };
        s.countUsage = [this](const char* name) { counted.push_back(name); };
        PM::pictureServices().nextUnnamedNumber = [this] { return unnamed++; };
        window.import = nullptr;
    }
    void TearDown() override
    {
        mainWindowServices() = MainWindowServices();
        PM::pictureServices().nextUnnamedNumber = nullptr;
        pmtwain::setDefaultSource("");
    }
    // The test device's settings, as its configuration file gives them.
    void configure(const std::string& lines)
    {
        // The device's module stays loaded across SANE's restarts and keeps what an earlier file
        // set, so the settings a test varies start from their defaults each time.
        std::ofstream(dir.file("test.conf")) << "number_of_devices 2\ntest-picture \"Color pattern\"\nresolution 25\n"
                                             << "hand-scanner false\nppl-loss 0\nthree-pass false\n" << lines;
    }
    static QWidget* sourceDialog()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "ScanSourceDialog" && w->isVisible())
                return w;
        return nullptr;
    }
    static void press(QWidget* dialog, const char* button)
    {
        auto* b = dialog->findChild<QPushButton*>(button);
        ASSERT_TRUE(b);
        QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, b->mapTo(dialog, b->rect().center()));
    }
    // Acquires with the source dialog, lets settings be made in it, presses Scan (or Close) and
    // waits until the scan has ended.
    void scan(const std::function<void(QWidget*)>& adjust = {}, const char* button = "scan")
    {
        finished = 0;
        import = std::make_unique<PImport>(window.Handle(), [this] {
            ++finished;
            window.running = false;
        });
        window.import = import.get();
        window.running = true;
        ASSERT_TRUE(import->acquire());
        QWidget* dialog = nullptr;
        ASSERT_TRUE(pmtest::pumpUntil([&] { return (dialog = sourceDialog()) != nullptr; }));
        if (!QTest::qWaitForWindowExposed(dialog->windowHandle(), 0))
            dialog->windowHandle()->requestActivate();
        if (adjust)
            adjust(dialog);
        press(dialog, button);
        ASSERT_TRUE(pmtest::pumpUntil([&] { return finished > 0; }, 20000));
        EXPECT_FALSE(import->sourceOpen());
        EXPECT_FALSE(import->managerOpen());
        EXPECT_TRUE(pmtest::pumpUntil([] { return sourceDialog() == nullptr; }));
    }
    // The same device read by scanimage, with the settings of the configuration file.
    Pnm scanimage()
    {
        const std::string out = dir.file("reference.pnm");
        const std::string command = "SANE_CONFIG_DIR=" + dir.path() + " scanimage -d test:0 --format=pnm -o " + out + " 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        Pnm pnm;
        EXPECT_TRUE(readPnm(out, pnm));
        return pnm;
    }
    static void expectSame(const PM::Picture& picture, const Pnm& reference, const std::string& what)
    {
        // The picture is the reference, or its left part.
        ASSERT_EQ(picture.size().height, reference.height) << what;
        ASSERT_LE(picture.size().width, reference.width) << what;
        ASSERT_GE(picture.size().width, reference.width - 16) << what;   // 7 lost
        const PixMapARGB32* map = picture.background()->pixMap();
        int differing = 0;
        for (int y = 0; y < reference.height; ++y)
            for (int x = 0; x < picture.size().width; ++x)
                if (map->row(y)[x] != reference.pixels[std::size_t(y) * reference.width + x] && differing++ < 3)
                    ADD_FAILURE() << what << " at " << x << "," << y << ": " << std::hex << map->row(y)[x] << " not "
                                  << reference.pixels[std::size_t(y) * reference.width + x];
        EXPECT_EQ(differing, 0) << what;
    }

    static inline pmtest::ScratchDir* sharedDir = nullptr;
    const pmtest::ScratchDir& dir = *sharedDir;
    ScanWindow window;
    std::unique_ptr<PImport> import;
    std::vector<std::unique_ptr<PM::Picture>> pictures;
    std::vector<std::string> counted;
    int unnamed = 1;
    int finished = 0;
};

TEST_F(ScanTest, EachKindOfSheetOpensAsAnotherFrontEndReadsIt)
{
    struct Case {
        const char* settings;
        // What scanimage reads for comparison: the same, except for lines that carry unused
        // pixels, which it writes as they come; there the picture is the full line's left part.
        const char* reference;
    };
    const Case cases[] = {
        {"mode Color\ndepth 8\n", nullptr},
        {"mode Gray\ndepth 8\n", nullptr},
        {"mode Gray\ndepth 1\n", nullptr},   // line art: white paper stays white
        {"mode Color\ndepth 16\n", nullptr},
        {"mode Color\ndepth 8\nhand-scanner true\n", nullptr},
        {"mode Color\ndepth 8\nppl-loss 7\n", "mode Color\ndepth 8\n"},
        {"mode Color\ndepth 8\nresolution 150\n", nullptr}, // a frame of several reads
    };
    for (const Case& c : cases) {
        configure(c.settings);
        pictures.clear();
        scan();
        ASSERT_EQ(pictures.size(), 1u) << c.settings;
        if (c.reference)
            configure(c.reference);
        const Pnm reference = scanimage();
        if (!c.reference) {
            EXPECT_EQ(pictures[0]->size().width, reference.width) << c.settings;
        }
        expectSame(*pictures[0], reference, c.settings);
    }
    EXPECT_EQ(counted, std::vector<std::string>(std::size(cases), "ScannedImages"));
}

TEST_F(ScanTest, ThreePassEqualsOnePass)
{
    configure("mode Color\ndepth 8\nthree-pass false\n");
    scan();
    configure("mode Color\ndepth 8\nthree-pass true\nthree-pass-order BGR\n");
    scan();
    ASSERT_EQ(pictures.size(), 2u);
    Pnm one;
    one.width = pictures[0]->size().width;
    one.height = pictures[0]->size().height;
    for (int y = 0; y < one.height; ++y)
        for (int x = 0; x < one.width; ++x)
            one.pixels.push_back(pictures[0]->background()->pixMap()->row(y)[x]);
    expectSame(*pictures[1], one, "three-pass");
}

TEST_F(ScanTest, TheFeederSheetsOpenInOrderUnderConsecutiveNames)
{
    configure("mode Gray\ndepth 8\n");
    unnamed = 4;
    scan([](QWidget* dialog) {
        auto* source = dialog->findChild<QComboBox*>("source");
        ASSERT_TRUE(source);
        source->setCurrentText("Automatic Document Feeder");
    });
    ASSERT_EQ(pictures.size(), 10u);
    for (std::size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(std::string(pictures[i]->fileName().c_str()), "Unnamed" + std::to_string(4 + i));
    EXPECT_EQ(finished, 1);
}

// A backend's reader asks for asynchronous cancellation, which could end it inside malloc holding
// the allocator's lock, so that the next allocation anywhere waits forever (a failed or cancelled
// read ends the scan by cancelling the reader). What a library loaded at run time finds under the
// name is asked, as the backend's call finds it: the reader may be cancelled at a cancellation
// point only.
TEST(ScanReaderCancel, AnAsynchronousCancelTypeIsTakenAsDeferred)
{
    using SetType = int (*)(int, int*);
    const auto setType = reinterpret_cast<SetType>(dlsym(RTLD_DEFAULT, "pthread_setcanceltype"));
    ASSERT_TRUE(setType);
    struct Types {
        SetType set;
        int asked = -1, after = -1, deferredAnswer = -1;
    } t{setType};
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, nullptr,
                  [](void* arg) -> void* {
                      auto* t = static_cast<Types*>(arg);
                      int old = -1;
                      t->asked = t->set(PTHREAD_CANCEL_ASYNCHRONOUS, &old);
                      t->deferredAnswer = t->set(PTHREAD_CANCEL_DEFERRED, &t->after);
                      return nullptr;
                  },
                  &t),
              0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    EXPECT_EQ(t.asked, 0);
    EXPECT_EQ(t.deferredAnswer, 0);
    EXPECT_EQ(t.after, PTHREAD_CANCEL_DEFERRED);
    // Other values are still refused as the C library refuses them.
    int old = -1;
    EXPECT_EQ(setType(12345, &old), EINVAL);
}

TEST_F(ScanTest, AFailedOrCancelledReadGivesNoPictureAndEndsTheScan)
{
    configure("mode Color\ndepth 8\n");
    for (const char* status : {"SANE_STATUS_IO_ERROR", "SANE_STATUS_CANCELLED", "SANE_STATUS_JAMMED"}) {
        pictures.clear();
        scan([status](QWidget* dialog) {
            auto* value = dialog->findChild<QComboBox*>("read-return-value");
            ASSERT_TRUE(value);
            value->setCurrentText(status);
            ASSERT_EQ(value->currentText().toStdString(), status);
        });
        EXPECT_TRUE(pictures.empty()) << status;
        EXPECT_EQ(finished, 1) << status;
    }
}

TEST_F(ScanTest, CloseWithoutScanningEndsTheScan)
{
    configure("mode Color\n");
    scan({}, "close");
    EXPECT_TRUE(pictures.empty());
    EXPECT_EQ(finished, 1);
}

TEST_F(ScanTest, TheChosenSourceIsOpenedAndHandedOverAsTheDefault)
{
    configure("mode Gray\ndepth 8\n");
    std::vector<std::string> listed;
    std::string told;
    pmtwain::setDefaultSourceListener([&told](const std::string& d) { told = d; });
    const auto previous = pmtwain::setSourceChooser([&listed](const std::vector<std::string>& devices, int current) {
        listed = devices;
        EXPECT_EQ(current, 0);
        return 1;
    });
    PImport chooser(window.Handle(), {});
    EXPECT_TRUE(chooser.selectSource());
    pmtwain::setSourceChooser(previous);
    pmtwain::setDefaultSourceListener(nullptr);
    EXPECT_EQ(listed, (std::vector<std::string>{"test:0", "test:1"}));
    EXPECT_EQ(told, "test:1");
    EXPECT_FALSE(chooser.managerOpen());
    // The next scan opens that device: its dialog carries its name.
    std::string title;
    scan([&title](QWidget* dialog) { title = dialog->windowTitle().toStdString(); });
    EXPECT_EQ(title, "test:1");
    // A later run gets the choice back from the program's settings.
    pmtwain::setDefaultSource("test:0");
    scan([&title](QWidget* dialog) { title = dialog->windowTitle().toStdString(); });
    EXPECT_EQ(title, "test:0");
}

// SANE's library is loaded when scanning is first asked for. Where it cannot be loaded, both
// commands say that scanning is unavailable, as when SANE fails to start, and leave nothing open;
// the scan also ends. Once the library is found again, scanning works as before.
TEST_F(ScanTest, WithoutSanesLibraryBothCommandsSayScanningIsUnavailable)
{
    ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
    configure("mode Color\ndepth 8\n");
    struct Restore {
        ~Restore() { pmtwain::setSaneLibraryName(""); }
    } restore;
    pmtwain::setSaneLibraryName("libsane-not-installed.so.1");
    EXPECT_FALSE(pmtwain::sane());
    EXPECT_FALSE(pmtwain::scanningAvailable());
    struct Case {
        const char* command;
        bool (PImport::*run)();
        int finishedAfter;
    };
    for (const Case& c : {Case{"scan", &PImport::acquire, 1}, Case{"select source", &PImport::selectSource, 0}}) {
        pmtest::RecordedBoxes recorded;
        finished = 0;
        import = std::make_unique<PImport>(window.Handle(), [this] { ++finished; });
        window.import = import.get();
        EXPECT_FALSE(((*import).*c.run)()) << c.command;
        ASSERT_EQ(recorded.boxes.size(), 1u) << c.command;
        EXPECT_FALSE(recorded.boxes[0].text.empty()) << c.command;
        EXPECT_EQ(recorded.boxes[0].text, std::string(LoadRStrG(StrId::kScanningUnavailable).c_str())) << c.command;
        EXPECT_FALSE(import->managerOpen()) << c.command;
        EXPECT_FALSE(import->sourceOpen()) << c.command;
        EXPECT_EQ(finished, c.finishedAfter) << c.command;
        EXPECT_TRUE(pictures.empty()) << c.command;
    }
    pmtwain::setSaneLibraryName("");
    ASSERT_TRUE(pmtwain::sane());
    EXPECT_TRUE(pmtwain::scanningAvailable());
    scan();
    EXPECT_EQ(pictures.size(), 1u);
    EXPECT_EQ(finished, 1);
}

TEST_F(ScanTest, AScanKeepsItsResolution)
{
    configure("mode Gray\ndepth 8\nresolution 300\nbr_x 10.0\nbr_y 10.0\n");
    scan();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_DOUBLE_EQ(pictures[0]->resolutionX(), 300.0);
    EXPECT_DOUBLE_EQ(pictures[0]->resolutionY(), 300.0);
}

} // namespace

namespace {

// A source of the test's that sends what the case sets, well formed or not.
struct FakeSource {
    TW_IMAGEINFO info{};
    std::vector<std::uint8_t> rows;   // the picture's rows, bytesPerRow each, top first
    TW_UINT32 bytesPerRow = 0;
    TW_UINT32 extraClaimed = 0;       // added to BytesWritten
    int paletteColors = -1;           // answered to DAT_PALETTE8; -1 none
    bool ready = false;
    std::size_t rowsSent = 0;
    std::vector<TW_UINT32> asked;     // Memory.Length of each strip asked for
    std::vector<std::size_t> roomLeft;
    int endTransfers = 0;
};
FakeSource* fake = nullptr;

TW_UINT16 fakeEntry(TW_IDENTITY*, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 message, TW_MEMREF data)
{
    FakeSource& f = *fake;
    if (dat == DAT_IDENTITY && message == MSG_OPENDS)
        static_cast<TW_IDENTITY*>(data)->Id = 7;
    if (!destination)
        return TWRC_SUCCESS;
    if (dat == DAT_EVENT) {
        static_cast<TW_EVENT*>(data)->TWMessage = f.ready ? MSG_XFERREADY : MSG_NULL;
        f.ready = false;
        return TWRC_DSEVENT;
    }
    if (group == DG_IMAGE && dat == DAT_IMAGEINFO) {
        *static_cast<TW_IMAGEINFO*>(data) = f.info;
        return TWRC_SUCCESS;
    }
    if (dat == DAT_SETUPMEMXFER) {
        *static_cast<TW_SETUPMEMXFER*>(data) = {16, 1u << 20, 64};
        return TWRC_SUCCESS;
    }
    if (dat == DAT_PALETTE8) {
        if (f.paletteColors < 0)
            return TWRC_FAILURE;
        auto* p = static_cast<TW_PALETTE8*>(data);
        p->NumColors = TW_UINT16(f.paletteColors);
        for (int i = 0; i < 256; ++i)
            p->Colors[i] = {std::uint8_t(i), std::uint8_t(i), 0, std::uint8_t(255 - i)};
        return TWRC_SUCCESS;
    }
    if (dat == DAT_IMAGEMEMXFER) {
        auto* x = static_cast<TW_IMAGEMEMXFER*>(data);
        const std::size_t total = f.rows.size() / f.bytesPerRow;
        f.asked.push_back(TW_UINT32(x->Memory.Length));
        f.roomLeft.push_back(total - f.rowsSent);
        const std::size_t n = std::min<std::size_t>(total - f.rowsSent, x->Memory.Length / f.bytesPerRow);
        std::memcpy(x->Memory.TheMem, f.rows.data() + f.rowsSent * f.bytesPerRow, n * f.bytesPerRow);
        x->BytesPerRow = f.bytesPerRow;
        x->Rows = TW_UINT32(n);
        x->BytesWritten = TW_UINT32(n * f.bytesPerRow) + f.extraClaimed;
        f.rowsSent += n;
        return f.rowsSent == total ? TWRC_XFERDONE : TWRC_SUCCESS;
    }
    if (dat == DAT_PENDINGXFERS) {
        ++f.endTransfers;
        *static_cast<TW_PENDINGXFERS*>(data) = {0, 0};
        return TWRC_SUCCESS;
    }
    if (dat == DAT_CAPABILITY && message == MSG_GET)
        return TWRC_FAILURE;
    return TWRC_SUCCESS;
}

// A 3 x 5 colour picture whose rows the source pads to rowBytes; pixel (x, y) is red 10x+y,
// green 100+y, blue 200+x.
void colourPicture(FakeSource& f, TW_UINT32 rowBytes)
{
    f.info.ImageWidth = 3;
    f.info.ImageLength = 5;
    f.info.BitsPerPixel = 24;
    f.info.SamplesPerPixel = 3;
    f.info.PixelType = TWPT_RGB;
    f.bytesPerRow = rowBytes;
    f.rows.assign(std::size_t(rowBytes) * 5, 0xEE);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x) {
            std::uint8_t* p = f.rows.data() + std::size_t(y) * rowBytes + 3 * x;
            p[0] = std::uint8_t(10 * x + y);
            p[1] = std::uint8_t(100 + y);
            p[2] = std::uint8_t(200 + x);
        }
}

class SourceDataTest : public ScanTest {
protected:
    // One transfer from the fake source through the import into the picture list.
    void transfer(FakeSource& f)
    {
        fake = &f;
        finished = 0;
        import = std::make_unique<PImport>(window.Handle(), [this] { ++finished; }, &fakeEntry);
        window.import = import.get();
        ASSERT_TRUE(import->acquire());
        f.ready = true;
        import->processMessage(0, 0, 0);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(f.endTransfers, 1);
        EXPECT_FALSE(import->managerOpen());
        fake = nullptr;
    }
};

TEST_F(SourceDataTest, RowsAreTakenByTheSourceRowLengthUpright)
{
    for (TW_UINT32 rowBytes : {12u, 9u, 20u}) {
        pictures.clear();
        FakeSource f;
        colourPicture(f, rowBytes);
        transfer(f);
        ASSERT_EQ(pictures.size(), 1u) << rowBytes;
        ASSERT_EQ(pictures[0]->size(), GSize(3, 5));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(pictures[0]->background()->pixMap()->row(y)[x],
                          0xFF000000u | std::uint32_t(10 * x + y) << 16 | std::uint32_t(100 + y) << 8 | std::uint32_t(200 + x))
                    << rowBytes << " at " << x << "," << y;
        // No strip asked for more than the rows still to come.
        ASSERT_FALSE(f.asked.empty());
        for (std::size_t i = 0; i < f.asked.size(); ++i)
            EXPECT_LE(f.asked[i], f.roomLeft[i] * std::max<TW_UINT32>(12, rowBytes)) << rowBytes;
    }
}

// Rows of random colours, wider than the bytes shuffled at once, through source rows as long as
// the bitmap's, unpadded, and shorter than the picture's: each pixel is what copying the row's bytes into a black
// bitmap row and then swapping red and blue of every pixel gives.
TEST_F(SourceDataTest, WideRowsMatchCopyThenSwapPixelForPixel)
{
    constexpr int kWidth = 37, kHeight = 4;
    const TW_UINT32 bitmapRow = (24 * kWidth + 31) / 32 * 4;
    std::mt19937 random(47);
    for (TW_UINT32 sourceRow : {bitmapRow, TW_UINT32(3 * kWidth), TW_UINT32(3 * 20 + 1), TW_UINT32(3 * 20 + 2)}) {
        pictures.clear();
        FakeSource f;
        colourPicture(f, sourceRow);
        f.info.ImageWidth = kWidth;
        f.info.ImageLength = kHeight;
        f.rows.resize(std::size_t(sourceRow) * kHeight);
        for (std::uint8_t& b : f.rows)
            b = std::uint8_t(random());
        transfer(f);
        ASSERT_EQ(pictures.size(), 1u) << sourceRow;
        ASSERT_EQ(pictures[0]->size(), GSize(kWidth, kHeight));
        for (int y = 0; y < kHeight; ++y) {
            std::vector<std::uint8_t> row(bitmapRow, 0);
            std::memcpy(row.data(), f.rows.data() + std::size_t(y) * sourceRow, std::min(bitmapRow, sourceRow));
            for (int x = 0; x < kWidth; ++x)
                std::swap(row[3 * x], row[3 * x + 2]);
            for (int x = 0; x < kWidth; ++x)
                EXPECT_EQ(pictures[0]->background()->pixMap()->row(y)[x],
                          0xFF000000u | std::uint32_t(row[3 * x + 2]) << 16 | std::uint32_t(row[3 * x + 1]) << 8 | row[3 * x])
                    << sourceRow << " at " << x << "," << y;
        }
    }
}

TEST_F(SourceDataTest, OutOfRangeSourceAnswersGiveNoPicture)
{
    struct Case {
        const char* what;
        std::function<void(FakeSource&)> set;
    };
    const Case cases[] = {
        {"unknown length", [](FakeSource& f) { f.info.ImageLength = -1; }},
        {"no length", [](FakeSource& f) { f.info.ImageLength = 0; }},
        {"negative width", [](FakeSource& f) { f.info.ImageWidth = -3; }},
        {"more written than asked", [](FakeSource& f) { f.extraClaimed = 4096; }},
        {"huge", [](FakeSource& f) { f.info.ImageWidth = f.info.ImageLength = 0x7FFFFFFF; }},
        {"300 palette colours", [](FakeSource& f) {
             f.info.PixelType = 3;
             f.info.BitsPerPixel = 8;
             f.paletteColors = 300;
         }},
    };
    for (const Case& c : cases) {
        pictures.clear();
        FakeSource f;
        colourPicture(f, 12);
        c.set(f);
        transfer(f);
        EXPECT_TRUE(pictures.empty()) << c.what;
    }
}

TEST_F(SourceDataTest, PaletteAndLineArtPicturesReadTheirColours)
{
    // 8-bit palette picture: index i is (i, i, 0) in the source's channel order.
    FakeSource f;
    f.info.ImageWidth = 4;
    f.info.ImageLength = 2;
    f.info.BitsPerPixel = 8;
    f.info.PixelType = 3;
    f.paletteColors = 256;
    f.bytesPerRow = 4;
    f.rows = {0, 1, 2, 3, 250, 251, 252, 253};
    transfer(f);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->background()->pixMap()->row(0)[2], 0xFF0200FDu);
    EXPECT_EQ(pictures[0]->background()->pixMap()->row(1)[3], 0xFFFD0002u);
}

} // namespace

namespace {

// A source whose user pressed Close twice: both requests wait in its queue. Disabling it hides
// its dialog first, which activates the main window at once, before it counts as disabled.
struct ClosingSource {
    HWND parent = 0;
    std::vector<TW_UINT16> queued;
    bool open = false, enabled = false, hiding = false;
    std::vector<std::string> calls;
};
ClosingSource* closing = nullptr;

TW_UINT16 closingEntry(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16 dat, TW_UINT16 message, TW_MEMREF data)
{
    ClosingSource& s = *closing;
    switch (message) {
    case MSG_OPENDS:
        static_cast<TW_IDENTITY*>(data)->Id = 3;
        s.open = true;
        s.calls.push_back("open");
        return TWRC_SUCCESS;
    case MSG_CLOSEDS:
        s.calls.push_back("close");
        if (!s.open || s.enabled)
            return TWRC_FAILURE;
        s.open = false;
        return TWRC_SUCCESS;
    case MSG_ENABLEDS:
        s.enabled = true;
        return TWRC_SUCCESS;
    case MSG_DISABLEDS:
        s.calls.push_back("disable");
        if (!s.enabled)
            return TWRC_FAILURE;
        if (!s.hiding) {
            s.hiding = true;
            SendMessage(s.parent, WM_ACTIVATE, WA_ACTIVE, 0);
            s.hiding = false;
        }
        s.enabled = false;
        return TWRC_SUCCESS;
    case MSG_PROCESSEVENT: {
        auto* event = static_cast<TW_EVENT*>(data);
        event->TWMessage = s.queued.empty() ? MSG_NULL : s.queued.front();
        if (!s.queued.empty())
            s.queued.erase(s.queued.begin());
        return event->TWMessage == MSG_NULL ? TWRC_NOTDSEVENT : TWRC_DSEVENT;
    }
    default:
        (void)dat;
        return TWRC_SUCCESS;
    }
}

} // namespace

// The second close request, taken while the first one disables the source, closes source and
// manager; the first one then finds the source closed, tells the debug console and stops.
TEST_F(ScanTest, ACloseRequestTakenWhileTheSourceIsDisabledClosesItOnce)
{
    std::vector<std::string> console;
    mainWindowServices().printToConsole = [&console](const char* line) { console.push_back(line); };
    ClosingSource source;
    source.parent = window.Handle();
    closing = &source;
    finished = 0;
    import = std::make_unique<PImport>(window.Handle(), [this] { ++finished; }, &closingEntry);
    window.import = import.get();
    window.running = true;
    ASSERT_TRUE(import->acquire());
    ASSERT_TRUE(source.enabled);
    source.queued = {MSG_CLOSEDSREQ, MSG_CLOSEDSREQ};
    import->processMessage(0, 0, 0);
    window.running = false;
    closing = nullptr;

    EXPECT_FALSE(import->sourceOpen());
    EXPECT_FALSE(import->managerOpen());
    EXPECT_FALSE(source.open);
    EXPECT_EQ(finished, 1) << "the scan ends once";
    EXPECT_EQ(source.calls, (std::vector<std::string>{"open", "disable", "disable", "close"}))
        << "the source is asked to close once";
    EXPECT_EQ(console, (std::vector<std::string>{"Cannot Close Source, Source Not Open, Sequence Error"}));
}

// A program's first scan: the device's reader thread ends as the sheet's last bytes are read and
// is cancelled when the scan ends, the first thread exit of the process. Closing the manager then
// unloads the device's module and must not wait for ever. Each program is fresh, since only a
// process's first thread exit can go wrong, and the sheet is large enough that its reader is
// still writing when the scan reaches its end. The fault shows in a few programs of a hundred, so
// many run.
TEST(ScanInAFreshProgram, TheFirstScanEndsAndTheManagerCloses)
{
    pmtest::ScratchDir dir;
    std::ofstream(dir.file("dll.conf")) << "test\n";
    std::ofstream(dir.file("test.conf")) << "number_of_devices 1\nmode Color\ndepth 8\nresolution 300\n"
                                         << "test-picture \"Color pattern\"\ntl_x 0.0\ntl_y 0.0\nbr_x 200.0\nbr_y 200.0\n";
    for (int program = 0; program < 40; ++program) {
        const pmtest::ChildRun run = pmtest::runTestInChild("ScanInAFreshProgram.DISABLED_ScanOnceAndClose",
                                                            {"SANE_CONFIG_DIR=" + dir.path()}, {}, 30000);
        ASSERT_TRUE(run.passed()) << "program " << program << ":\n" << run.output;
    }
}

// The child: scans one sheet without the source's dialog and closes source and manager.
TEST(ScanInAFreshProgram, DISABLED_ScanOnceAndClose)
{
    pmtest::keepSaneTestModuleLoaded();
    TW_IDENTITY app{}, source{};
    ASSERT_EQ(DSM_Entry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_SUCCESS);
    ASSERT_EQ(DSM_Entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
    TW_USERINTERFACE ui{};
    ui.ShowUI = 0;
    ASSERT_EQ(DSM_Entry(&app, &source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    TW_IMAGEINFO info{};
    ASSERT_EQ(DSM_Entry(&app, &source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.ImageWidth, 2362) << "200 mm at 300 dpi";
    EXPECT_EQ(DSM_Entry(&app, &source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(DSM_Entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
    EXPECT_EQ(DSM_Entry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
}
