// The format option dialogs, driven through their windows from inside their modal loops: what
// they show of an option set, what OK writes into it and that Cancel writes nothing.
#include "dialogs/format/FormatDialogs.h"
#include "dialogs/format/FormatOptionsDlg.h"
#include "dialogs/format/RadioOptionsDlgs.h"
#include "dialogs/format/TLoaderJPGEncOptsDlg.h"
#include "dialogs/format/TLoaderPCDDecOptsDlg.h"
#include "dialogs/format/TLoaderTGAEncOptsDlg.h"
#include "imageio/codecs/PcdCodec.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GUI/NumberEdit.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "libs/GCL/GSysUtils.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/win32/MessageBox.h"
#include "tests/app/DialogAnswers.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/TestSupport.h"

#include <QRadioButton>
#include <QStyle>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fixture for the format option dialogs. Each test queues its checks with whenModal, then opens a
// dialog through dialogs.showModal or the loader service; the queued checks run inside that
// dialog's modal loop and must close it.
class FormatDialogsTest : public dialogtest::DialogTest {
protected:
    // Looks up the format dialog now on screen as the kind T. The result is null when no dialog is
    // shown or it is of another kind; the EXPECT only records the failure, so callers follow with
    // ASSERT_TRUE to stop.
    template <class T>
    static T* shown()
    {
        auto* d = dynamic_cast<T*>(FormatDialogs::shown());
        EXPECT_NE(d, nullptr) << "the dialog of the kind is on screen";
        return d;
    }
    // Reads an integer option, with a recorded failure and the result -1 when the key is absent,
    // so a missing key cannot pass as a real value.
    static int intOf(const GParamSet& set, const char* key)
    {
        int32_t v = -1;
        EXPECT_TRUE(set.getInt(key, v));
        return v;
    }
    // Like intOf for a bool option; a missing key gives false after the failed check.
    static bool boolOf(const GParamSet& set, const char* key)
    {
        bool v = false;
        EXPECT_TRUE(set.getBool(key, v));
        return v;
    }
    // Replaces the text of the focused number field by the digits, as a user does.
    static void retype(TWinControl& field, const std::string& digits)
    {
        // The click gives the field the focus so that the following keys reach it rather than
        // another control.
        click(field);
        pmtest::keyClick(field, Qt::Key_End);
        for (std::size_t i = 0; i < field.Text().size() + 1; ++i)
            pmtest::keyClick(field, Qt::Key_Backspace);
        type(field, digits);
    }
    // Closes a format dialog a failed check left open.
    static bool closeShown()
    {
        FormatOptionsDlg* d = FormatDialogs::shown();
        const bool open = d && d->ModalResult() == mrNone;
        if (open)
            d->CancelClick();
        return open;
    }
    // Hides the base overload so every test here gets closeShown as its fallback without passing
    // it.
    static void whenModal(std::function<void()> f) { DialogTest::whenModal(std::move(f), closeShown); }
    // The dialogs object opened directly by showModal; the loader-service tests instead install
    // their own dialogs into loaderSrv.
    FormatDialogs dialogs;
};

TEST_F(FormatDialogsTest, JpegQualityBarFollowsTheTypedNumberAndOnlyOkStoresIt)
{
    GParamSet options;
    options.setInt("Quality", 75);
    options.setBool("Progressive", false);
    options.setBool("HoldExif", true);

    // Queued before showModal; the checks run only once showModal below has started the dialog's
    // nested loop.
    whenModal([&] {
        auto* d = shown<TLoaderJPGEncOptsDlg>();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->QualityBar()->Position(), 75);
        EXPECT_EQ(d->QualityEdit()->Text(), "75");
        EXPECT_FALSE(d->ProgressiveBox()->Checked());
        EXPECT_TRUE(d->ExifBox()->Checked());
        retype(*d->QualityEdit(), "30");
        // Tab leaves the field, and leaving is what moves the bar, so the bar is checked only
        // afterwards.
        pmtest::keyClick(*d->QualityEdit(), Qt::Key_Tab);
        EXPECT_EQ(d->QualityBar()->Position(), 30) << "leaving the field moves the bar";
        click(*d->ProgressiveBox());
        // OK ends the loop, so showModal returns kOk and writes Quality 30 and Progressive true;
        // HoldExif stays true.
        click(d->OkButton());
    });
    EXPECT_EQ(dialogs.showModal(FormatOptionsDialogs::kJPGEncoder, options), FormatOptionsDialogs::kOk);
    EXPECT_EQ(intOf(options, "Quality"), 30);
    EXPECT_TRUE(boolOf(options, "Progressive"));
    EXPECT_TRUE(boolOf(options, "HoldExif"));

    // Moving the bar shows its value in the field; Cancel keeps the set as it was.
    whenModal([&] {
        auto* d = shown<TLoaderJPGEncOptsDlg>();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->QualityBar()->Position(), 30);
        // The click gives the bar the focus so that End moves it to its maximum, 100, which the
        // field then shows.
        click(*d->QualityBar());
        pmtest::keyClick(*d->QualityBar(), Qt::Key_End);
        EXPECT_EQ(d->QualityBar()->Position(), 100);
        EXPECT_EQ(d->QualityEdit()->Text(), "100");
        // Toggling the Exif box before Cancel shows that Cancel drops a changed box too: HoldExif
        // stays true.
        click(*d->ExifBox());
        click(d->CancelButton());
    });
    EXPECT_EQ(dialogs.showModal(FormatOptionsDialogs::kJPGEncoder, options), FormatOptionsDialogs::kCancel);
    EXPECT_EQ(intOf(options, "Quality"), 30);
    EXPECT_TRUE(boolOf(options, "HoldExif"));

    // A number typed and confirmed with Return at once counts; one beyond the range is clamped.
    whenModal([&] {
        auto* d = shown<TLoaderJPGEncOptsDlg>();
        ASSERT_TRUE(d);
        retype(*d->QualityEdit(), "45");
        // Return confirms the dialog while the focus is still in the field, so the number is taken
        // without the field ever being left.
        pmtest::keyClick(*d->QualityEdit(), Qt::Key_Return);
    });
    EXPECT_EQ(dialogs.showModal(FormatOptionsDialogs::kJPGEncoder, options), FormatOptionsDialogs::kOk);
    EXPECT_EQ(intOf(options, "Quality"), 45);
    whenModal([&] {
        auto* d = shown<TLoaderJPGEncOptsDlg>();
        ASSERT_TRUE(d);
        // 250 lies above the bar's top of 100; OK stores the clamped 100.
        retype(*d->QualityEdit(), "250");
        click(d->OkButton());
    });
    EXPECT_EQ(dialogs.showModal(FormatOptionsDialogs::kJPGEncoder, options), FormatOptionsDialogs::kOk);
    EXPECT_EQ(intOf(options, "Quality"), 100);
}

// One single-choice dialog's case. start is both the value put in the set and the item index
// expected to be checked when the dialog opens.
struct RadioCase {
    FormatOptionsDialogs::Dialog dialog;
    const char* key;
    bool isBool;
    int start;        // the set's value (0 / 1 for a bool)
    int items;        // the choices offered
    const char* firstItem;
    int choose;       // the item clicked
};

TEST_F(FormatDialogsTest, OneChoiceDialogsShowTheSetsValueAndStoreTheClickedItem)
{
    const RadioCase cases[] = {
        {FormatOptionsDialogs::kTIFEncoder, "Compression", false, 0, 2, "Uncompressed", 1},
        {FormatOptionsDialogs::kGIFEncoder, "Compression", false, 1, 3, "Uncompressed", 2},
        {FormatOptionsDialogs::kPSDEncoder, "Compression", false, 1, 2, "Uncompressed", 0},
        {FormatOptionsDialogs::kPGMEncoder, "BinaryEncoding", true, 1, 2, "ASCII - type 2", 0},
        {FormatOptionsDialogs::kPPMEncoder, "BinaryEncoding", true, 0, 2, "ASCII - type 3", 1},
    };
    for (const RadioCase& c : cases) {
        SCOPED_TRACE(c.dialog);
        GParamSet options;
        if (c.isBool)
            options.setBool(c.key, c.start != 0);
        else
            options.setInt(c.key, c.start);
        // Reads the stored value back as an int for both kinds, so it compares with start and
        // choose alike.
        const auto stored = [&] { return c.isBool ? int(boolOf(options, c.key)) : intOf(options, c.key); };

        // Cancel runs first: it leaves start in the set, so the OK round opens on start again. In
        // the other order the second round would open on choose and the check of the opening index
        // would fail.
        for (bool confirm : {false, true}) {
            whenModal([&] {
                auto* d = shown<RadioOptionsDlg>();
                ASSERT_TRUE(d);
                TRadioGroup* g = d->Group();
                ASSERT_EQ(g->ItemCount(), c.items);
                EXPECT_EQ(g->Item(0), c.firstItem);
                EXPECT_EQ(g->ItemIndex(), c.start);
                click(*g->Button(c.choose));
                EXPECT_EQ(g->ItemIndex(), c.choose) << "one item checked at a time";
                click(confirm ? d->OkButton() : d->CancelButton());
            });
            EXPECT_EQ(dialogs.showModal(c.dialog, options),
                      confirm ? FormatOptionsDialogs::kOk : FormatOptionsDialogs::kCancel);
            // Cancel must leave start stored, OK the clicked index.
            EXPECT_EQ(stored(), confirm ? c.choose : c.start);
        }
    }
}

TEST_F(FormatDialogsTest, TargaBoxStandsForRleCompression)
{
    GParamSet options;
    // Compression 1 shows as a checked box; unchecking it and pressing OK stores 0.
    options.setInt("Compression", 1);
    whenModal([&] {
        auto* d = shown<TLoaderTGAEncOptsDlg>();
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->RleBox()->Checked());
        click(*d->RleBox());
        click(d->OkButton());
    });
    EXPECT_EQ(dialogs.showModal(FormatOptionsDialogs::kTGAEncoder, options), FormatOptionsDialogs::kOk);
    EXPECT_EQ(intOf(options, "Compression"), 0);
    whenModal([&] {
        auto* d = shown<TLoaderTGAEncOptsDlg>();
        ASSERT_TRUE(d);
        EXPECT_FALSE(d->RleBox()->Checked());
        // Escape on the form closes it as Cancel does.
        pmtest::keyClick(*d, Qt::Key_Escape);
    });
    EXPECT_EQ(dialogs.showModal(FormatOptionsDialogs::kTGAEncoder, options), FormatOptionsDialogs::kCancel);
}

// Through the loader service, as the program runs: the installed dialogs answer its hook.
TEST_F(FormatDialogsTest, PhotoCdOfBaseSizeOffersOnlyTheResolutionsItHolds)
{
    pmtest::ScratchDir dir;
    // A file of exactly kPcdBaseFileSize zero bytes (786432, asserted below) with the marker at
    // offset 2048, so it holds nothing beyond its Base part.
    std::string bytes(codec::kPcdBaseFileSize, '\0');
    std::memcpy(&bytes[2048], "PCD_IPI", 7);
    const std::string path = dir.write("base.pcd", bytes);
    ASSERT_EQ(bytes.size(), 786432u);
    // Hooks the dialogs into the shared loader service, so load asks through TLoaderPCDDecOptsDlg
    // before decoding.
    installFormatOptionsDialogs(loaderSrv());

    PM::Picture* picture = nullptr;
    whenModal([&] {
        auto* d = shown<TLoaderPCDDecOptsDlg>();
        ASSERT_TRUE(d);
        for (int i = 0; i < 5; ++i) {
            // Only the first three sizes are enabled for a file of base size, and button 2 (Base)
            // starts checked.
            EXPECT_EQ(d->ResolutionButton(i)->Enabled(), i < 3) << i;
            EXPECT_EQ(d->ResolutionButton(i)->Checked(), i == 2) << "Base is checked, " << i;
        }
        click(*d->ResolutionButton(4));
        EXPECT_TRUE(d->ResolutionButton(2)->Checked()) << "a disabled size cannot be chosen";
        click(d->CancelButton());
    });
    // Cancel in the dialog makes load report kLoadCancelled and leave picture null.
    EXPECT_EQ(loaderSrv().load(path.c_str(), picture, 0, false, false, nullptr), kLoadCancelled);
    EXPECT_EQ(picture, nullptr);

    whenModal([&] {
        auto* d = shown<TLoaderPCDDecOptsDlg>();
        ASSERT_TRUE(d);
        // Button 0 replaces Base, and the picture decodes at 192 x 128.
        click(*d->ResolutionButton(0));
        EXPECT_FALSE(d->ResolutionButton(2)->Checked());
        click(d->OkButton());
    });
    ASSERT_EQ(loaderSrv().load(path.c_str(), picture, 0, false, false, nullptr), kLoadDone);
    // Takes ownership of the picture that load returned.
    std::unique_ptr<PM::Picture> owned(picture);
    EXPECT_EQ(owned->size(), GSize(192, 128));
    // The loader service is shared by the whole suite, so the hook is removed before other tests
    // load or save through it.
    loaderSrv().setOptionsDialogs(nullptr);
}

// A Photo CD larger than its Base part whose larger sizes are missing: choosing 16 Base says that
// the file lacks it and offers the largest it holds (Base); Yes opens that, No opens nothing.
TEST_F(FormatDialogsTest, PhotoCdResolutionTheFileDoesNotHoldIsExplainedAndTheLargestOffered)
{
    pmtest::ScratchDir dir;
    // 4096 bytes beyond the Base part are enough for button 4 to be enabled, though the file lacks
    // that size.
    std::string bytes(codec::kPcdBaseFileSize + 4096, '\0');
    std::memcpy(&bytes[2048], "PCD_IPI", 7);
    const std::string path = dir.write("partial.pcd", bytes);
    installFormatOptionsDialogs(loaderSrv());
    for (const int answer : {pmwin32::IDYES, pmwin32::IDNO}) {
        SCOPED_TRACE(answer);
        std::vector<std::string> asked;
        // Replaces the message box with one that records its text and gives the round's answer;
        // the previous hook is kept to restore later.
        const pmwin32::MessageBoxHook before = pmwin32::setMessageBoxHook([&](const pmwin32::MessageBoxRequest& r) {
            asked.push_back(r.text);
            return answer;
        });
        whenModal([&] {
            auto* d = shown<TLoaderPCDDecOptsDlg>();
            ASSERT_TRUE(d);
            EXPECT_TRUE(d->ResolutionButton(4)->Enabled());
            click(*d->ResolutionButton(4));
            click(d->OkButton());
        });
        PM::Picture* picture = nullptr;
        const LoadResult result = loaderSrv().load(path.c_str(), picture, 0, false, false, nullptr);
        // Owned before any ASSERT, so the picture is freed however the round ends.
        std::unique_ptr<PM::Picture> owned(picture);
        // Restored before the ASSERTs, so an early return cannot leave a hook that captures this
        // round's locals.
        pmwin32::setMessageBoxHook(before);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], "This Photo CD file does not hold the resolution chosen. The largest it holds is "
                            "Base ( 768 x 512 pixels ). Open the picture in that size?");
        if (answer == pmwin32::IDYES) {
            ASSERT_EQ(result, kLoadDone);
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->size(), GSize(768, 512));
        } else {
            EXPECT_EQ(result, kLoadCancelled);
            EXPECT_EQ(picture, nullptr);
        }
    }
    loaderSrv().setOptionsDialogs(nullptr);
}

TEST_F(FormatDialogsTest, PhotoCdResolutionTheFileLacksFallsBackToBase)
{
    GParamSet options;
    options.setBool("LimitResolution", true);
    // A set value of 5 opens with button 2 checked and not button 4; OK then stores 3.
    options.setInt("Resolution", 5);
    whenModal([&] {
        auto* d = shown<TLoaderPCDDecOptsDlg>();
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->ResolutionButton(2)->Checked());
        EXPECT_FALSE(d->ResolutionButton(4)->Checked());
        click(d->OkButton());
    });
    EXPECT_EQ(dialogs.showModal(FormatOptionsDialogs::kPCDDecoder, options), FormatOptionsDialogs::kOk);
    EXPECT_EQ(intOf(options, "Resolution"), 3);
}

// Each resolution's label shows whole at the font we ship: indicator, spacing and text inside its
// button, every button inside the group and the group inside the dialog.
TEST_F(FormatDialogsTest, PhotoCdLabelsAreNotCut)
{
    // An empty set, so the dialog shows its defaults; only the layout is checked.
    GParamSet options;
    whenModal([&] {
        auto* d = shown<TLoaderPCDDecOptsDlg>();
        ASSERT_TRUE(d);
        TWinControl* group = d->ResolutionButton(0)->Parent();
        ASSERT_NE(group, nullptr);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            auto* radio = qobject_cast<QRadioButton*>(d->ResolutionButton(i)->InnerWidget());
            ASSERT_NE(radio, nullptr);
            const QStyle* style = radio->style();
            // The width a label needs: indicator, spacing between indicator and text, and the
            // text's advance in the button's font.
            const int needed = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio) +
                               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio) +
                               radio->fontMetrics().horizontalAdvance(radio->text());
            EXPECT_LE(needed, radio->width()) << radio->text().toStdString();
            // Each button must end at least 2 pixels inside the group's right edge.
            EXPECT_LE(d->ResolutionButton(i)->Left() + d->ResolutionButton(i)->Width(), group->Width() - 2);
        }
        EXPECT_LE(group->Left() + group->Width(), d->GetSkinClientWidth());
        click(d->CancelButton());
    });
    EXPECT_EQ(dialogs.showModal(FormatOptionsDialogs::kPCDDecoder, options), FormatOptionsDialogs::kCancel);
}

// A format's restrictions are asked in the program's skinned message box, as the rest of the
// program asks, never in the system's plain one: objects a one-layer format drops, an icon larger
// than the format holds. Yes writes, No writes nothing.
TEST_F(FormatDialogsTest, FormatRestrictionsAskInTheSkinnedMessageBox)
{
    installFormatOptionsDialogs(loaderSrv());
    pmtest::ScratchDir dir;
    PM::Picture layered(GSize(20, 10));
    auto* object = new PM::Object(GPoint(2, 2), GSize(4, 4), &layered);
    object->pixMap()->fill(0xFFFF0000u);
    ASSERT_TRUE(layered.insertLayer(object, -1));
    PM::Picture big(GSize(300, 200));
    const struct {
        PM::Picture* picture;
        GImageFormat format;
        const char* file;
        const char* warning; // the start of the question
    } cases[] = {
        {&layered, GImageFormat(5), "objects.jpg", "Objects and masks are not saved"},
        {&big, GImageFormat(3), "big.ico", "The ico file format only allows"},
    };
    for (const auto& c : cases) {
        // No comes first, so the file does not exist yet and the check that No writes nothing
        // means something; after Yes the file would already be there.
        for (const int answer : {int(mdNo), int(mdYes)}) {
            SCOPED_TRACE(std::string(c.file) + (answer == mdYes ? " yes" : " no"));
            // plain records any box of the system's kind; skinned answers the program's own
            // message box with answer and records its text.
            pmtest::RecordedBoxes plain;
            mainwintest::DialogAnswers skinned({answer});
            const std::string path = dir.file(c.file);
            const LoadResult result = loaderSrv().save(path.c_str(), *c.picture, c.format, nullptr);
            EXPECT_TRUE(plain.boxes.empty());
            ASSERT_EQ(skinned.texts.size(), 1u);
            // rfind at position 0 checks that the question starts with the warning.
            EXPECT_EQ(skinned.texts[0].rfind(c.warning, 0), 0u) << skinned.texts[0];
            EXPECT_EQ(result, answer == mdYes ? kLoadDone : kLoadCancelled);
            EXPECT_EQ(fileExists(path.c_str()), answer == mdYes);
        }
    }
    loaderSrv().setOptionsDialogs(nullptr);
}

TEST_F(FormatDialogsTest, LoaderServiceKeepsTheJpegDialogsChoiceOnlyOnOk)
{
    installFormatOptionsDialogs(loaderSrv());
    // The loader keeps this set as its saved JPEG options; it is changed in place and reset to 75
    // at the end because the service outlives the test.
    GParamSet* saved = loaderSrv().saveOptions(GImageFormat(5));
    ASSERT_NE(saved, nullptr);
    saved->setInt("Quality", 75);
    whenModal([&] {
        auto* d = shown<TLoaderJPGEncOptsDlg>();
        ASSERT_TRUE(d);
        retype(*d->QualityEdit(), "30");
        click(d->OkButton());
    });
    // The test expects editSaveOptions to return true after OK here and after Cancel below; only
    // the stored Quality tells them apart.
    EXPECT_TRUE(loaderSrv().editSaveOptions(GImageFormat(5)));
    EXPECT_EQ(intOf(*loaderSrv().saveOptions(GImageFormat(5)), "Quality"), 30);
    whenModal([&] {
        auto* d = shown<TLoaderJPGEncOptsDlg>();
        ASSERT_TRUE(d);
        retype(*d->QualityEdit(), "90");
        click(d->CancelButton());
    });
    EXPECT_TRUE(loaderSrv().editSaveOptions(GImageFormat(5)));
    EXPECT_EQ(intOf(*loaderSrv().saveOptions(GImageFormat(5)), "Quality"), 30);
    saved->setInt("Quality", 75);
    loaderSrv().setOptionsDialogs(nullptr);
}

} // namespace
