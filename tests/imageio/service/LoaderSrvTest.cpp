// The loader service: files into pictures and back, restriction questions, usage events, sidecars
// and selection mask files.
#include "imageio/exif/ExifTags.h"
#include "imageio/service/FormatOptionsDialogs.h"
#include "imageio/loaders/GImage.h"
#include "imageio/service/LoaderSrv.h"
#include "imageio/codecs/PcdCodec.h"
#include "imageio/service/Thumbnail.h"
#include "model/picture/Layer.h"
#include "model/pixels/MemSrv.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/picture/Picture.h"
#include "model/pixels/Selection.h"

#include "libs/GCL/GFileStream.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GSysUtils.h"
#include "libs/GCL/GUsageLog.h"
#include "platform/win32/MessageBox.h"

#include "tests/imageio/ImageioTestSupport.h"
#include "tests/support/TestSupport.h"

#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Records the events it is told to count.
class RecordingLog : public GUsageLog
{
public:
    void count(const GString &name) override { ++counts[name.c_str()]; }
    std::map<std::string, int> counts;
};

// Answers each dialog with a set result after letting a function edit the options.
class ScriptedDialogs : public FormatOptionsDialogs
{
public:
    int showModal(Dialog dialog, GParamSet &options) override
    {
        shown.push_back(dialog);
        if (edit)
            edit(options);
        return answer;
    }
    std::vector<Dialog> shown;
    std::function<void(GParamSet &)> edit;
    int answer = kOk;
};

class LoaderSrvTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp asserts the string table loads first, because several tests compare message box
        // text with strings fetched by id through text(). The hook then records each box's text.
        // It answers Yes or No from answerYes only when the box asks a yes/no question, and OK
        // otherwise. The usage log and a program folder inside the scratch directory are set on
        // the service before any test runs.
        ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
        previousHook = pmwin32::setMessageBoxHook([this](const pmwin32::MessageBoxRequest &r) {
            boxes.push_back(r.text);
            return (r.flags & pmwin32::MB_YESNO) ? (answerYes ? pmwin32::IDYES : pmwin32::IDNO) : pmwin32::IDOK;
        });
        srv.setUsageLog(&log);
        srv.setProgramFolder(GFileName((dir.path() + "/program/").c_str()));
    }
    // Restores whatever hook was in place before SetUp, so the recording lambda, which captures
    // this fixture, cannot outlive the test.
    void TearDown() override { pmwin32::setMessageBoxHook(previousHook); }

    // A picture of the size with a horizontal ramp in the background, 72 dpi.
    static std::unique_ptr<PM::Picture> ramp(int w, int h)
    {
        // Each pixel is opaque, with red rising from 0 to 255 across the width and blue taken from
        // the low byte of the row. For example, with w = 40, column 20 gives 20 * 255 / 39 = 130
        // and column 39 gives 255. The std::max keeps a one-pixel-wide picture from dividing by
        // zero.
        auto p = std::make_unique<PM::Picture>(GSize(w, h));
        PixMapARGB32 *map = p->background()->pixMap();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                map->row(y)[x] = 0xFF000000u | uint32_t((x * 255 / std::max(1, w - 1)) << 16) | uint32_t(y & 0xff);
        return p;
    }

    // Adds an object with the given placement and blend settings.
    static PM::Object *addObject(PM::Picture &p, GPoint at, GSize size, const char *name, bool visible,
                                 int transparency, int mixOp, uint32_t colour)
    {
        // The object is made with the picture as parent. insertLayer with -1 puts it after the
        // existing layers, which is why the layered test finds the first object added at index 1
        // and the second at index 2.
        auto *o = new PM::Object(at, size, &p);
        o->setName(name);
        o->setVisible(visible ? 1 : 0);
        o->setTransparency(transparency);
        o->setMixOp(uint8_t(mixOp));
        o->pixMap()->fill(colour);
        p.insertLayer(o, -1);
        return o;
    }

    // Uses EXPECT rather than ASSERT so the helper still returns, possibly holding null, and each
    // caller decides whether a missing picture is fatal. The returned unique_ptr takes ownership
    // of whatever the service stored in p, including null on failure.
    std::unique_ptr<PM::Picture> load(const std::string &path, LoadResult expect = kLoadDone)
    {
        PM::Picture *p = nullptr;
        // Always asks for kind 0 with the fourth argument true. ExifTagsBelongToThePicture shows
        // that passing false there leaves the picture without Exif tags.
        EXPECT_EQ(srv.load(path.c_str(), p, 0, true, false, nullptr), expect) << path;
        return std::unique_ptr<PM::Picture>(p);
    }

    pmtest::ScratchDir dir;
    LoaderSrv srv;
    RecordingLog log;
    std::vector<std::string> boxes;
    // Read by the message box hook at the moment a yes/no box is shown, so a test may change it
    // between calls to save.
    bool answerYes = true;
    pmwin32::MessageBoxHook previousHook;
};

// Fetches a string from the table loaded in SetUp by its numeric id and copies it into a
// std::string for comparison with the recorded box texts.
std::string text(int id)
{
    return LoadRStrG(id).c_str();
}

} // namespace

TEST_F(LoaderSrvTest, LayeredFileOpensWithItsObjectsInOrder)
{
    auto p = ramp(40, 30);
    addObject(*p, GPoint(5, 6), GSize(10, 8), "first", true, 25, 3, 0x80FF0000u);
    addObject(*p, GPoint(-4, 20), GSize(7, 12), "second", false, 0, 0, 0xFF00FF00u);
    const std::string path = dir.file("layers.pvi");
    // The same format id passed to save here is expected back from the loaded picture's format()
    // further down.
    ASSERT_EQ(srv.save(path.c_str(), *p, 7, nullptr), kLoadDone);
    EXPECT_TRUE(boxes.empty()) << "the layered format keeps the objects without asking";

    auto back = load(path);
    ASSERT_TRUE(back);
    // Three layers: the background at index 0 plus the two objects, in the order they were added.
    ASSERT_EQ(back->layerCount(), 3);
    EXPECT_EQ(back->size(), GSize(40, 30));
    const struct {
        int index;
        const char *name;
        GPoint at;
        GSize size;
        bool visible;
        int transparency, mixOp;
    } rows[] = {{1, "first", {5, 6}, {10, 8}, true, 25, 3}, {2, "second", {-4, 20}, {7, 12}, false, 0, 0}};
    for (const auto &row : rows) {
        PM::Layer *l = back->layer(row.index);
        EXPECT_EQ(l->name(), row.name);
        EXPECT_EQ(l->position(), row.at) << row.name;
        EXPECT_EQ(l->size(), row.size) << row.name;
        EXPECT_EQ(l->isVisible(), row.visible) << row.name;
        EXPECT_EQ(l->transparency(), row.transparency) << row.name;
        EXPECT_EQ(l->mixOp(), row.mixOp) << row.name;
    }
    // Row 3, column 4 lies inside the 7 by 12 second object, so it must hold that object's exact
    // fill colour.
    EXPECT_EQ(back->layer(2)->pixMap()->row(3)[4], 0xFF00FF00u);
    EXPECT_EQ(back->background()->pixMap()->row(7)[39], p->background()->pixMap()->row(7)[39]);
    EXPECT_EQ(back->format(), 7);
    // A freshly opened file selects the background and is not marked modified, even though loading
    // built it layer by layer.
    EXPECT_EQ(back->currentLayerIndex(), 0);
    EXPECT_FALSE(back->isModified());
    EXPECT_EQ(std::string(back->fileName().c_str()), path);
}

TEST_F(LoaderSrvTest, FlatJpegOpensWithItsResolutionOr72)
{
    const struct {
        double dpi;
        double expectLoaded;
    } rows[] = {{300, 300}, {0, 72}};
    for (const auto &row : rows) {
        auto p = ramp(16, 8);
        p->setResolution(row.dpi, row.dpi);
        const std::string path = dir.file("flat.jpg");
        ASSERT_EQ(srv.save(path.c_str(), *p, 5, nullptr), kLoadDone);
        auto back = load(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->layerCount(), 1);
        EXPECT_EQ(back->size(), GSize(16, 8));
        EXPECT_EQ(back->resolutionX(), row.expectLoaded) << row.dpi;
        EXPECT_EQ(back->resolutionY(), row.expectLoaded) << row.dpi;

        Thumbnail info;
        // With the preview flag false and no buffer, only header fields are filled, and
        // previewWidth stays 0.
        ASSERT_TRUE(srv.readInfo(path.c_str(), info, false, GSize(), nullptr));
        EXPECT_EQ(info.width, 16);
        EXPECT_EQ(info.format, 5);
        EXPECT_EQ(info.bitsPerPixel, 24) << "a colour JPEG is true colour";
        EXPECT_EQ(info.resolutionX, row.dpi) << "the header's own value, without the default";
        EXPECT_EQ(info.previewWidth, 0);
    }
    // A missing file makes readInfo return false. The Thumbnail is a heap temporary that lives
    // until the end of this statement.
    EXPECT_FALSE(srv.readInfo(dir.file("missing.jpg").c_str(), *std::make_unique<Thumbnail>(), false, GSize(), nullptr));
}

TEST_F(LoaderSrvTest, CallerOptionsReachTheLoaderAndTheWriter)
{
    auto p = ramp(4, 2);
    // Alpha 0x40 on one pixel is what distinguishes the two loads below. The writer only stores it
    // because EncodeAlpha is set in the options passed to save.
    p->background()->pixMap()->row(0)[0] = 0x40102030u;
    GParamSet encode;
    ASSERT_TRUE(encode.setBool("EncodeAlpha", true));
    const std::string path = dir.file("alpha.bmp");
    ASSERT_EQ(srv.save(path.c_str(), *p, 1, &encode), kLoadDone);

    auto opaque = load(path);
    ASSERT_TRUE(opaque);
    // Without DecodeAlpha the loader forces the alpha byte to 0xFF and keeps the colour bytes
    // 0x102030.
    EXPECT_EQ(opaque->background()->pixMap()->row(0)[0], 0xFF102030u) << "alpha is not decoded by default";

    GParamSet decode;
    ASSERT_TRUE(decode.setBool("DecodeAlpha", true));
    PM::Picture *raw = nullptr;
    // Here the fourth argument is false and the fifth true, and the decode options carry
    // DecodeAlpha, so the stored alpha of 0x40 survives.
    ASSERT_EQ(srv.load(path.c_str(), raw, 0, false, true, &decode), kLoadDone);
    std::unique_ptr<PM::Picture> withAlpha(raw);
    EXPECT_EQ(withAlpha->background()->pixMap()->row(0)[0], 0x40102030u);
}

TEST_F(LoaderSrvTest, HeaderInformationWithAPreview)
{
    auto p = ramp(16, 8);
    const std::string path = dir.file("preview.png");
    ASSERT_EQ(srv.save(path.c_str(), *p, 10, nullptr), kLoadDone);
    std::vector<uint32_t> box(8 * 8, 0);
    Thumbnail info;
    // The 8 by 8 box limits the preview. The 16 by 8 picture keeps its 2:1 shape, giving the 8 by
    // 4 preview checked below.
    ASSERT_TRUE(srv.readInfo(path.c_str(), info, true, GSize(8, 8), box.data()));
    EXPECT_EQ(info.width, 16);
    EXPECT_EQ(info.height, 8);
    EXPECT_EQ(info.previewWidth, 8);
    EXPECT_EQ(info.previewHeight, 4);
    EXPECT_EQ(info.format, 10);
    EXPECT_NE(box[0], 0u) << "the preview was drawn into the buffer";
}

TEST_F(LoaderSrvTest, AKnownHeaderIsCarriedOnlyWhileTheFileIsTheVersionItWasReadFrom)
{
    // A camera JPEG, whose Exif thumbnail makes the preview. What an earlier reading knew is set
    // unlike the file's own header, so that the result shows whether it was carried.
    imgtest::TiffBuilder tiff(false);
    // The 160 by 120 green thumbnail differs in colour and size from the 800 by 600 red main
    // image, so the preview can be told apart from a scaled main image.
    const std::string thumb = imgtest::turboJpeg(std::vector<std::uint32_t>(160 * 120, imgtest::bgra(0, 200, 0)), 160, 120);
    tiff.thumbnail.assign(thumb.begin(), thumb.end());
    const std::string path = dir.file("camera.jpg");
    {
        // The stream is destroyed when this block ends, before stat reads the file's identity
        // below.
        GFileStream out(path.c_str(), 3, 0);
        const std::string file = imgtest::withExif(
            imgtest::turboJpeg(std::vector<std::uint32_t>(800 * 600, imgtest::bgra(200, 0, 0)), 800, 600), tiff.app1());
        ASSERT_EQ(out.write(file.data(), std::int32_t(file.size())), std::int32_t(file.size()));
    }
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const GFileIdentity now = fileIdentityOf(st);
    // The known header claims 1234 wide and 8 bits per pixel, values the file itself never has.
    // Seeing them in the result means the earlier reading was carried.
    Thumbnail known;
    known.width = 1234;
    known.height = 925;
    known.bitsPerPixel = 8;
    // Copies the current identity and applies one change to it, so each case below differs from
    // the real file in exactly one field.
    auto changed = [&](auto change) {
        GFileIdentity other = now;
        change(other);
        return other;
    };
    const struct {
        const char *name;
        std::optional<GFileIdentity> file;
        int width;
    } cases[] = {
        {"the same file", now, 1234},
        {"no file identity given", std::nullopt, 1234},
        {"another size", changed([](GFileIdentity &i) { i.size += 1; }), 800},
        {"another modification time", changed([](GFileIdentity &i) { i.modifiedNsec += 1; }), 800},
        {"another change time", changed([](GFileIdentity &i) { i.changedSec += 1; }), 800},
        {"another inode", changed([](GFileIdentity &i) { i.inode += 1; }), 800},
        {"another device", changed([](GFileIdentity &i) { i.device += 1; }), 800},
    };
    // If the identity matches or none is given, the known header is used: width 1234 and 8 bits
    // per pixel. If any one field differs, the file's own header is read: width 800 and 24 bits
    // per pixel. In every case the preview comes from the Exif thumbnail, scaled from 160 by 120
    // into the 100 by 100 box as 100 by 75.
    for (const auto &c : cases) {
        std::vector<uint32_t> box(100 * 100, 0);
        Thumbnail info;
        ASSERT_TRUE(srv.readInfo(path.c_str(), info, true, GSize(100, 100), box.data(), nullptr, &known,
                                 c.file ? &*c.file : nullptr)) << c.name;
        EXPECT_EQ(info.width, c.width) << c.name;
        EXPECT_EQ(info.bitsPerPixel, c.width == 1234 ? 8 : 24) << c.name;
        EXPECT_EQ(info.previewWidth, 100) << c.name;
        EXPECT_EQ(info.previewHeight, 75) << c.name;
        // Bits 8 to 15 hold the green channel. The tolerance of 4 allows for JPEG rounding.
        EXPECT_NEAR(int((box[0] >> 8) & 0xFF), 200, 4) << c.name << ": the preview is the green thumbnail";
    }
}

TEST_F(LoaderSrvTest, StreamsGiveFlattenedPictures)
{
    auto p = ramp(12, 6);
    addObject(*p, GPoint(2, 1), GSize(3, 3), "blue", true, 0, 0, 0xFF0000FFu);
    const std::string pvi = dir.file("skin.pvi");
    ASSERT_EQ(srv.save(pvi.c_str(), *p, 7, nullptr), kLoadDone);
    const std::string tga = dir.file("skin.tga");
    ASSERT_EQ(srv.save(tga.c_str(), *p, 17, nullptr), kLoadDone);
    // A copy of the counts after the two saves. Comparing with it later shows that the stream
    // loads added nothing.
    const auto counted = log.counts;

    const struct {
        std::string path;
        GImageFormat format;
    } rows[] = {{pvi, 7}, {tga, 0}}; // without a format the loaders probe the data
    for (const auto &row : rows) {
        // The picture starts in the middle of the stream, after a few bytes of something else.
        const std::string bytes = "xyz" + pmtest::ScratchDir::read(row.path);
        const std::string embedded = dir.write("embedded.bin", bytes);
        GFileStream stream(GFileName(embedded.c_str()), 0, 0);
        // Skips the three prefix bytes, so loadFromStream must start at the stream's current
        // position and not at offset 0.
        ASSERT_TRUE(stream.seek(3, 0));
        PM::Picture *raw = nullptr;
        ASSERT_EQ(srv.loadFromStream(stream, row.format, raw), kLoadDone) << row.path;
        std::unique_ptr<PM::Picture> q(raw);
        // Stream loads flatten the blue object into the background. Row 2, column 3 lies inside
        // the object placed at (2, 1) with size 3 by 3.
        EXPECT_EQ(q->layerCount(), 1) << row.path;
        EXPECT_EQ(q->size(), GSize(12, 6));
        EXPECT_EQ(q->background()->pixMap()->row(2)[3], 0xFF0000FFu) << row.path;
        EXPECT_EQ(q->resolutionX(), 72.0);
    }
    EXPECT_EQ(log.counts, counted) << "streams count no usage";

    GFileStream junk(GFileName(dir.write("junk.bin", std::string(40, 'j')).c_str()), 0, 0);
    PM::Picture *none = nullptr;
    // Data that no loader recognises gives kLoadFailed and leaves the output pointer null.
    EXPECT_EQ(srv.loadFromStream(junk, 0, none), kLoadFailed);
    EXPECT_EQ(none, nullptr);
}

TEST_F(LoaderSrvTest, ExifTagsBelongToThePicture)
{
    imgtest::TiffBuilder b(false);
    b.ifds.push_back({imgtest::TiffBuilder::ascii(0x010F, "PictoCam")});
    const auto pixels = imgtest::gradient(16, 8);
    // The JPEG carries a single IFD with one ASCII tag. The make lambda reads it back from the
    // picture's main Exif map, or returns an empty string when there are no tags or the tag is
    // absent.
    const std::string jpeg = dir.write("exif.jpg", imgtest::withExif(imgtest::turboJpeg(pixels, 16, 8), b.app1()));
    const auto make = [](const PM::Picture &p) -> std::string {
        const ExifTag *t = p.exif() ? p.exif()->mainMap.find(0x010F) : nullptr;
        return t ? t->value.c_str() : "";
    };

    auto kept = load(jpeg);
    ASSERT_TRUE(kept);
    ASSERT_NE(kept->exif(), nullptr);
    EXPECT_EQ(make(*kept), "PictoCam");

    PM::Picture *raw = nullptr;
    ASSERT_EQ(srv.load(jpeg.c_str(), raw, 0, false, false, nullptr), kLoadDone);
    std::unique_ptr<PM::Picture> without(raw);
    EXPECT_EQ(without->exif(), nullptr) << "not asked for";
    // Even when load asks for tags, readExif set to false in the service settings suppresses them.
    // It is turned back on before the save below.
    srv.settings().readExif = false;
    auto off = load(jpeg);
    ASSERT_TRUE(off);
    EXPECT_EQ(off->exif(), nullptr) << "the setting is off";
    srv.settings().readExif = true;

    // Saving only lends the tags to the writer; the picture keeps them.
    const std::string again = dir.file("again.jpg");
    // After saving, the source picture still holds its tags, and the written file carries them
    // too, as the reload shows.
    ASSERT_EQ(srv.save(again.c_str(), *kept, 5, nullptr), kLoadDone);
    EXPECT_EQ(make(*kept), "PictoCam");
    auto back = load(again);
    ASSERT_TRUE(back);
    EXPECT_EQ(make(*back), "PictoCam");
}

TEST_F(LoaderSrvTest, UnreadableFilesGiveTheFailureResult)
{
    const std::string garbage = dir.write("noise.jpg", std::string(64, 'x'));
    // Both a file of noise with a known extension and a file that does not exist give kLoadFailed.
    // Neither adds a usage count.
    EXPECT_FALSE(load(garbage, kLoadFailed));
    EXPECT_FALSE(load(dir.file("missing.png"), kLoadFailed));
    EXPECT_TRUE(log.counts.empty());
}

TEST_F(LoaderSrvTest, SavingObjectsAsJpegAsksAndFlattensACopy)
{
    auto p = ramp(20, 10);
    addObject(*p, GPoint(0, 0), GSize(4, 4), "red", true, 0, 0, 0xFFFF0000u);
    // Marked modified so the test can show that a refused save leaves the flag alone, while a
    // completed save clears it.
    p->setModified(true);
    const std::string path = dir.file("objects.jpg");

    answerYes = false;
    // Answering No cancels before anything is written. Exactly one box is shown, its text being
    // two table strings joined by a space.
    EXPECT_EQ(srv.save(path.c_str(), *p, 5, nullptr), kLoadCancelled);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], text(49854) + " " + text(50318));
    EXPECT_FALSE(fileExists(path.c_str())) << "No writes nothing";
    EXPECT_TRUE(p->isModified());

    answerYes = true;
    // Answering Yes writes a flattened copy. The picture in memory keeps both layers but is no
    // longer marked modified.
    EXPECT_EQ(srv.save(path.c_str(), *p, 5, nullptr), kLoadDone);
    EXPECT_EQ(p->layerCount(), 2) << "the picture itself keeps its objects";
    EXPECT_FALSE(p->isModified());
    auto back = load(path);
    ASSERT_TRUE(back);
    // The red object was merged in: the top-left corner is red in the flattened file.
    const uint32_t corner = back->background()->pixMap()->row(1)[1];
    // At pixel (1, 1) the ramp's red would be near zero, so a high red value with little blue
    // shows the object was merged into the flattened copy.
    EXPECT_GT((corner >> 16) & 0xff, 200u);
    EXPECT_LT(corner & 0xff, 60u);
}

TEST_F(LoaderSrvTest, IconRestrictionScalesACopy)
{
    auto p = ramp(300, 200);
    const std::string path = dir.file("big.ico");
    // The save still succeeds after the box, which uses OK and offers no choice.
    ASSERT_EQ(srv.save(path.c_str(), *p, 3, nullptr), kLoadDone);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The ico file format only allows saving of pictures with a max. width and height of 255 "
                        "pixels! " + text(50318));
    EXPECT_EQ(p->size(), GSize(300, 200));
    Thumbnail info;
    ASSERT_TRUE(srv.readInfo(path.c_str(), info, false, GSize(), nullptr));
    // The copy is scaled to fit 255 while keeping its shape: 200 * 255 / 300 = 170. The picture in
    // memory keeps its 300 by 200 size.
    EXPECT_EQ(info.width, 255);
    EXPECT_EQ(info.height, 170);
}

TEST_F(LoaderSrvTest, UsageEventsAreCountedOutsideTheProgramsMedia)
{
    auto p = ramp(8, 8);
    ASSERT_EQ(srv.save(dir.file("count.jpg").c_str(), *p, 5, nullptr), kLoadDone);
    ASSERT_EQ(srv.save(dir.file("count.PNG").c_str(), *p, 10, nullptr), kLoadDone);
    // Each save adds one event named from the format rather than the path's letter case, so
    // count.jpg and count.PNG each add one.
    EXPECT_EQ(log.counts["SaveFileFormatJPG"], 1);
    EXPECT_EQ(log.counts["SaveFileFormatPNG"], 1);
    EXPECT_TRUE(load(dir.file("count.jpg")));
    EXPECT_EQ(log.counts["LoadFileFormatJPG"], 1);

    // These folders lie under the program folder set in SetUp. Loads from inside it must not add
    // to the count of 1 reached by the load above.
    std::filesystem::create_directories(dir.path() + "/program/Media");
    std::filesystem::create_directories(dir.path() + "/program/skins/pm");
    for (const char *folder : {"/program/Media/", "/program/skins/pm/"}) {
        const std::string shipped = dir.path() + folder + "sample.jpg";
        std::filesystem::copy_file(dir.file("count.jpg"), shipped);
        EXPECT_TRUE(load(shipped));
    }
    EXPECT_EQ(log.counts["LoadFileFormatJPG"], 1) << "shipped pictures are not counted";
}

TEST_F(LoaderSrvTest, SidecarIsAppliedOnLoadAndKeptForOtherFiles)
{
    auto p = ramp(6, 4);
    const std::string png = dir.file("holiday.png");
    ASSERT_EQ(srv.save(png.c_str(), *p, 10, nullptr), kLoadDone);
    // The sidecar shares the picture's base name with the .jpx extension, and here holds only a
    // rotation.
    const std::string jpx = dir.write("holiday.jpx", "[Detail]\nRotation=450\n");

    auto turned = load(png);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->size(), GSize(4, 6)) << "450 degrees is a quarter turn";
    // Clockwise: the source's bottom-left pixel becomes the top-left one.
    EXPECT_EQ(turned->background()->pixMap()->row(0)[0], p->background()->pixMap()->row(3)[0]);
    // The loaded picture keeps the sidecar's information, which decides what happens to the
    // sidecar on later saves.
    ASSERT_NE(turned->jpxInfo(), nullptr);

    // Saving under another name leaves the sidecar, which still belongs to holiday.png.
    ASSERT_EQ(srv.save(dir.file("holiday.tif").c_str(), *turned, 18, nullptr), kLoadDone);
    EXPECT_TRUE(fileExists(jpx.c_str()));
    ASSERT_EQ(srv.save(dir.file("other.png").c_str(), *turned, 10, nullptr), kLoadDone);
    EXPECT_TRUE(fileExists(jpx.c_str()));
    // Saving over the file it came from takes the corrections into the file: the sidecar goes.
    ASSERT_EQ(srv.save(png.c_str(), *turned, 10, nullptr), kLoadDone);
    EXPECT_FALSE(fileExists(jpx.c_str()));

    // With the jpx setting off, the new sidecar's 90 degrees is ignored. The 4 by 6 size comes
    // from the earlier save over holiday.png, which wrote the turned pixels into the file itself.
    srv.settings().jpx = false;
    dir.write("holiday.jpx", "[Detail]\nRotation=90\n");
    auto plain = load(png);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), GSize(4, 6)) << "the setting off leaves the sidecar alone";
    EXPECT_EQ(plain->jpxInfo(), nullptr);
}

TEST_F(LoaderSrvTest, EncoderOptionsKeepChangesOnlyOnOk)
{
    // hasSaveOptions answers false for this format even though its loader has save options.
    EXPECT_FALSE(srv.hasSaveOptions(1)) << "BMP, although its loader has save options";
    EXPECT_TRUE(srv.hasSaveOptions(5));
    ScriptedDialogs dialogs;
    srv.setOptionsDialogs(&dialogs);
    // The edit runs before every answer, even Cancel. The saved quality staying at 75 after the
    // cancelled dialog shows the service discarded the edited copy.
    dialogs.edit = [](GParamSet &o) { o.setInt("Quality", 30); };
    dialogs.answer = FormatOptionsDialogs::kCancel;
    // editSaveOptions returns true whenever a dialog was shown, whatever the answer. It returns
    // false only when the format has no dialog, and then nothing is added to shown.
    EXPECT_TRUE(srv.editSaveOptions(5));
    int quality = 0;
    ASSERT_TRUE(srv.saveOptions(5)->getInt("Quality", quality));
    EXPECT_EQ(quality, 75);
    dialogs.answer = FormatOptionsDialogs::kOk;
    EXPECT_TRUE(srv.editSaveOptions(5));
    ASSERT_TRUE(srv.saveOptions(5)->getInt("Quality", quality));
    EXPECT_EQ(quality, 30);
    EXPECT_FALSE(srv.editSaveOptions(10)) << "PNG has no dialog";
    EXPECT_EQ(dialogs.shown, (std::vector<FormatOptionsDialogs::Dialog>{FormatOptionsDialogs::kJPGEncoder,
                                                                        FormatOptionsDialogs::kJPGEncoder}));
}

TEST_F(LoaderSrvTest, PhotoCdAsksForItsResolution)
{
    // A base-size image pack: the header and nothing else; the orientation byte says how the
    // picture stands.
    const auto pack = [&](const char *name, int orientation) {
        // The pack is all zero bytes of the codec's base file size, with only the signature at
        // offset 2048 and the orientation byte at offset 72 set.
        std::string f(codec::kPcdBaseFileSize, '\0');
        std::memcpy(&f[2048], "PCD_IPI", 7);
        f[72] = char(orientation);
        return dir.write(name, f);
    };
    const std::string landscape = pack("landscape.pcd", 0);
    const std::string portrait = pack("portrait.pcd", 0x05);
    ScriptedDialogs dialogs;
    srv.setOptionsDialogs(&dialogs);

    dialogs.answer = FormatOptionsDialogs::kCancel;
    // Cancelling the resolution dialog gives kLoadCancelled and no picture, after exactly one
    // dialog.
    EXPECT_FALSE(load(landscape, kLoadCancelled));
    EXPECT_EQ(dialogs.shown, std::vector<FormatOptionsDialogs::Dialog>{FormatOptionsDialogs::kPCDDecoder});

    dialogs.answer = FormatOptionsDialogs::kOk;
    bool limited = false;
    // Runs inside the dialog. It records whether the loader offered a limited choice of
    // resolutions and picks resolution 1. With that choice the landscape pack loads at 192 by 128,
    // and the portrait pack comes out turned to 128 by 192.
    dialogs.edit = [&](GParamSet &o) {
        EXPECT_TRUE(o.getBool("LimitResolution", limited));
        o.setInt("Resolution", 1);
    };
    auto small = load(landscape);
    ASSERT_TRUE(small);
    EXPECT_TRUE(limited) << "a base-size pack lacks the two largest resolutions";
    EXPECT_EQ(small->size(), GSize(192, 128));
    auto upright = load(portrait);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->size(), GSize(128, 192));
}

TEST_F(LoaderSrvTest, MaskFilesRoundTrip)
{
    auto p = ramp(5, 3);
    // The selection data is one byte per pixel, and only bytes inside the rectangle become 255.
    ASSERT_TRUE(p->selection()->selectRect(0, GRect(1, 1, 3, 2), 0));
    const std::string path = dir.file("mask.png");
    // The mask is saved under the picture path's base name with the .pam extension, not under the
    // .png name passed in.
    ASSERT_TRUE(srv.saveMask(path.c_str(), p.get()));
    const std::string bytes = pmtest::ScratchDir::read(dir.file("mask.pam"));
    // A 9-byte header followed by one byte per pixel: 5 * 3 = 15. Pixel bytes run row by row, 5
    // per row, so offset 9 + 5 + 1 is row 1, column 1, inside the rectangle, and offset 9 + 5 + 0
    // is row 1, column 0, outside it.
    ASSERT_EQ(bytes.size(), 9u + 15u);
    EXPECT_EQ(bytes.substr(0, 9), std::string("PAMF\x00\x05\x00\x03\x00", 9));
    EXPECT_EQ(uint8_t(bytes[9 + 5 + 1]), 255);
    EXPECT_EQ(uint8_t(bytes[9 + 5 + 0]), 0);

    auto q = ramp(5, 3);
    ASSERT_TRUE(srv.loadMask(dir.file("mask.pam").c_str(), q.get()));
    // Loading into a same-sized picture must reproduce all 15 selection bytes and show no message
    // box.
    EXPECT_EQ(std::memcmp(q->selection()->data(), p->selection()->data(), 15), 0);
    EXPECT_FALSE(q->selection()->isEmpty());
    EXPECT_TRUE(boxes.empty());

    auto empty = ramp(5, 3);
    // An empty selection refuses to save, and loading into a null picture returns false.
    EXPECT_FALSE(srv.saveMask(dir.file("none.pam").c_str(), empty.get())) << "nothing selected";
    EXPECT_FALSE(srv.loadMask(dir.file("mask.pam").c_str(), nullptr));
}

TEST_F(LoaderSrvTest, DamagedMaskFilesAreRefused)
{
    const struct {
        const char *name;
        std::string bytes;
        bool unrecognised;
    } rows[] = {
        {"zero width", std::string("PAMF\x00\x00\x00\x02\x00\xff\xff", 11), true},
        {"wrong magic", std::string("PAMX\x00\x01\x00\x01\x00\xff", 10), true},
        {"short header", std::string("PAMF\x00", 5), false},
        // 65535 x 65535 from a dozen bytes: refused before anything is allocated.
        {"huge claim", std::string("PAMF\xff\xff\xff\xff\x00\x01\x02\x03", 12), false},
        {"short pixels", std::string("PAMF\x00\x02\x00\x02\x00\xff\xff\xff", 12), false},
    };
    // Each picture first selects pixel 0 only. After each failed load that byte must still be 255
    // and pixel 1 still 0, so a refused file never touches the existing selection.
    for (const auto &row : rows) {
        auto p = ramp(4, 4);
        ASSERT_TRUE(p->selection()->selectRect(0, GRect(0, 0, 1, 1), 0));
        boxes.clear();
        EXPECT_FALSE(srv.loadMask(dir.write("bad.pam", row.bytes).c_str(), p.get())) << row.name;
        std::vector<std::string> expect;
        // An unrecognised header, such as bad magic or zero width, shows an extra box first. The
        // short header, the huge claim and the short pixel data show only the general failure box.
        if (row.unrecognised)
            expect.push_back(text(49491));
        expect.push_back(text(49490));
        EXPECT_EQ(boxes, expect) << row.name;
        EXPECT_EQ(p->selection()->data()[0], 255) << row.name << ": the selection stays";
        EXPECT_EQ(p->selection()->data()[1], 0) << row.name;
    }
    boxes.clear();
    auto p = ramp(2, 2);
    // A missing file shows only the general failure box.
    EXPECT_FALSE(srv.loadMask(dir.file("absent.pam").c_str(), p.get()));
    EXPECT_EQ(boxes, std::vector<std::string>{text(49490)});
}

namespace {

// The skin and template editors' kinds come from the loader with the file's pixels; any other kind
// asked for is a plain picture.
TEST_F(LoaderSrvTest, EditorKindsAreMadeByTheLoader)
{
    auto source = ramp(5, 3);
    const std::string path = dir.file("skin.png");
    ASSERT_EQ(srv.save(path.c_str(), *source, 10, nullptr), kLoadDone);
    // Kind 1 is included to show that a kind the loader does not make falls back to a plain
    // picture of kind 0, while the pixels still match the file.
    for (int kind : {0, 3, 4, 1}) {
        PM::Picture *raw = nullptr;
        ASSERT_EQ(srv.load(path.c_str(), raw, kind, false, false, nullptr), kLoadDone) << kind;
        std::unique_ptr<PM::Picture> picture(raw);
        EXPECT_EQ(picture->kind(), kind == 1 ? 0 : kind);
        EXPECT_EQ(picture->size(), GSize(5, 3));
        EXPECT_EQ(picture->background()->pixMap()->row(2)[4], source->background()->pixMap()->row(2)[4]) << kind;
    }
}

} // namespace

// The pixel memory of a picture being loaded is made ready on another thread while the decoder
// writes it: the pictures must come out byte for byte as without that, for odd sizes, subsampled
// and cut files, and a layered file whose object is large.
TEST_F(LoaderSrvTest, PicturesComeOutTheSameWhetherTheirMemoryIsMadeReadyAheadOrNot)
{
    // The seed is built from the size, so each call with the same size gives the same pixels. Each
    // linear congruential step is mixed with three times the column so that rows differ in a
    // regular way as well.
    const auto noise = [](int w, int h) {
        std::vector<uint32_t> px(size_t(w) * size_t(h));
        uint32_t seed = uint32_t(w * 31 + h);
        for (size_t i = 0; i < px.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            px[i] = (seed >> 8) ^ uint32_t(i % size_t(w) * 3);
        }
        return px;
    };
    // Full, 4:2:0 and 4:2:2 chroma subsampling at widths and heights that are not multiples of the
    // block size.
    const std::string odd = imgtest::turboJpeg(noise(1001, 347), 1001, 347, 85, TJSAMP_444);
    const std::string cut = imgtest::turboJpeg(noise(1537, 769), 1537, 769, 90, TJSAMP_420);
    std::vector<std::string> paths = {
        dir.write("odd.jpg", odd),
        dir.write("wide.jpg", imgtest::turboJpeg(noise(2051, 1029), 2051, 1029, 75, TJSAMP_422)),
        dir.write("cut.jpg", cut.substr(0, cut.size() * 2 / 3)),
    };
    auto layered = ramp(600, 500);
    // The object is larger than the picture and starts at a negative x, so its pixel memory is
    // sized by the object, not the canvas.
    addObject(*layered, GPoint(-3, 7), GSize(703, 411), "big", true, 10, 0, 0x80336699u);
    paths.push_back(dir.file("layered.pvi"));
    ASSERT_EQ(srv.save(paths.back().c_str(), *layered, 7, nullptr), kLoadDone);

    for (const std::string &path : paths) {
        // Each file is loaded once with prefaulting off and once with it on. The switch is left on
        // after the loop.
        MemSrv::setPrefaultEnabled(false);
        auto plain = load(path);
        MemSrv::setPrefaultEnabled(true);
        auto ahead = load(path);
        // Waits for the background work to finish before the pixel memory is compared.
        MemSrv::waitForPrefaults();
        ASSERT_TRUE(plain && ahead) << path;
        ASSERT_EQ(ahead->layerCount(), plain->layerCount()) << path;
        for (int i = 0; i < plain->layerCount(); ++i) {
            const PixMapARGB32 *a = ahead->layer(i)->pixMap();
            const PixMapARGB32 *b = plain->layer(i)->pixMap();
            ASSERT_EQ(a->width(), b->width()) << path << " layer " << i;
            ASSERT_EQ(a->height(), b->height()) << path << " layer " << i;
            // Compares width * height * 4 bytes from data(), which relies on each pixel map's rows
            // lying back to back.
            EXPECT_EQ(std::memcmp(a->data(), b->data(), size_t(a->width()) * size_t(a->height()) * 4), 0)
                << path << " layer " << i;
        }
        const PixMapARGB32 *background = ahead->background()->pixMap();
        const uint32_t *px = background->data();
        const size_t count = size_t(background->width()) * size_t(background->height());
        // Every background pixel must be fully opaque, including the rows the truncated file never
        // supplied.
        EXPECT_TRUE(std::all_of(px, px + count, [](uint32_t p) { return p >> 24 == 0xFF; })) << path;
    }
}
