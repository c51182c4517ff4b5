// The open dialog with preview: the information lines and the preview of the file the user
// selects, "Browser", and the chosen files as absolute paths in their order.
#include "dialogs/files/OpenDialogEx.h"
#include "imageio/service/FileDlgFilter.h"
#include "imageio/service/LoaderSrv.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/FileDialog.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/FileDialogTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

class OpenDialogExTest : public dialogtest::DialogTest {
protected:
    // A picture of one colour saved as JPEG at the resolution.
    std::string savedJpeg(const std::string& name, int w, int h, double dpi, std::uint32_t rgb)
    {
        PM::Picture picture(GSize(w, h));
        PixMapARGB32* map = picture.background()->pixMap();
        // Fills all w * h pixels directly with the colour made opaque; the resolution is set
        // afterwards so the JPEG records it.
        std::fill(map->data(), map->data() + std::size_t(w) * h, 0xFF000000u | rgb);
        picture.setResolution(dpi, dpi);
        const std::string path = dir.file(name);
        // The save must report kLoadDone, or the tests below would look at a file that was not
        // written.
        EXPECT_EQ(loaderSrv().save(path.c_str(), picture, GImageFormat(5), nullptr), kLoadDone);
        return path;
    }
    static std::uint64_t sizeOf(const std::string& path) { return std::filesystem::file_size(path); }

    pmtest::ScratchDir dir;
};

TEST_F(OpenDialogExTest, SelectingAFileShowsItsInformationAndPreview)
{
    const std::string withDpi = savedJpeg("photo.jpg", 640, 480, 72, 0x2040C0);
    const std::string noDpi =
        dir.write("plain.jpg", skintest::encodeJpeg(std::vector<std::uint32_t>(32 * 16, 0x00C04020u), 32, 16));
    // Has a .jpg name but holds no image, so the information lines fall back to "not available".
    dir.write("notes.jpg", "no picture at all");
    OpenDialogEx dialog(false);
    dialog.setFilter(OpenFileDlgFilter(loaderSrv(), true).filter());
    dialog.setFolder(dir.path().c_str());

    // Starts as true so that the check after the run proves execute clears it when Open is
    // pressed.
    bool browser = true;
    whenModal([&] {
        EXPECT_EQ(OpenDialogEx::shown(), &dialog) << "callers' tests find the dialog on screen";
        TFileDialog* d = dialog.dialog();
        ASSERT_NE(d, nullptr);
        // The folder is compared after canonical() because the dialog reports the path with links
        // resolved.
        EXPECT_EQ(d->Folder(), std::filesystem::canonical(dir.path()).string());
        EXPECT_EQ(dialog.infoLine(0), GString(""));

        dialogtest::typeFileName(*d, "photo.jpg");
        EXPECT_EQ(dialog.infoLine(0), GString("Width: 640  Height: 480 pixels"));
        EXPECT_EQ(dialog.infoLine(1), GString("16,7 Million Colors (24bit)"));
        // The byte count is read from the file on disk, so the expected line does not depend on
        // the encoder's exact output size.
        EXPECT_EQ(dialog.infoLine(2), GString(("72.00, 72.00 dpi;  " + std::to_string(sizeOf(withDpi)) + " bytes").c_str()));
        // The preview: the picture scaled into 170 x 170 and centred in the white box.
        TWinControl* preview = dialog.previewArea();
        ASSERT_NE(preview, nullptr);
        preview->Repaint();
        const QImage shown = preview->Widget()->grab().toImage();
        // 640x480 scaled into 170x170 is about 170x127, so roughly 21 white rows lie above and
        // below it. (87, 87) falls inside the picture and (87, 10) above it.
        const QRgb middle = shown.pixel(87, 87);
        // The tolerance of 6 allows for JPEG loss on a flat colour.
        EXPECT_NEAR(qRed(middle), 0x20, 6);
        EXPECT_NEAR(qGreen(middle), 0x40, 6);
        EXPECT_NEAR(qBlue(middle), 0xC0, 6);
        EXPECT_EQ(shown.pixel(87, 10) & 0xFFFFFF, 0xFFFFFFu) << "white above a picture wider than high";

        dialogtest::typeFileName(*d, "plain.jpg");
        EXPECT_EQ(dialog.infoLine(0), GString("Width: 32  Height: 16 pixels"));
        EXPECT_EQ(dialog.infoLine(2), GString(("dpi unknown;  " + std::to_string(sizeOf(noDpi)) + " bytes").c_str()));

        // Without the preview the lines still follow the selection, the box stays white.
        pmtest::mouseClick(*dialog.previewCheckBox(), TPoint(7, dialog.previewCheckBox()->Height() / 2));
        EXPECT_FALSE(dialog.previewOn());
        dialogtest::typeFileName(*d, "photo.jpg");
        EXPECT_EQ(dialog.infoLine(0), GString("Width: 640  Height: 480 pixels"));
        preview->Repaint();
        // With the preview off, the centre that showed the picture before stays white.
        EXPECT_EQ(preview->Widget()->grab().toImage().pixel(87, 87) & 0xFFFFFF, 0xFFFFFFu);

        dialogtest::typeFileName(*d, "notes.jpg");
        EXPECT_EQ(dialog.infoLine(0), GString("not available"));
        EXPECT_EQ(dialog.infoLine(1), GString(""));
        EXPECT_EQ(dialog.infoLine(2), GString(""));

        dialogtest::typeFileName(*d, "photo.jpg");
        // Selecting photo.jpg last makes it the file that Open returns.
        dialogtest::clickStandardButton(*d, QDialogButtonBox::Open);
    }, dialogtest::closer(dialog));
    EXPECT_TRUE(dialog.execute(browser));
    EXPECT_EQ(OpenDialogEx::shown(), nullptr);
    EXPECT_FALSE(browser);
    ASSERT_EQ(dialog.fileNames().size(), 1u);
    // Returned paths are absolute and have links resolved.
    EXPECT_EQ(std::string(dialog.fileName().c_str()), std::filesystem::canonical(withDpi).string());
    EXPECT_FALSE(dialog.previewOn()) << "the preview switch outlives one run";
}

// The dialog starts with the focus in the file-name field, and the file list shows its columns
// whole at the font we ship: every header and cell text inside its column (with the view's own
// margins), every column inside the list.
TEST_F(OpenDialogExTest, StartsInTheNameFieldWithItsColumnsWhole)
{
    savedJpeg("holiday-photo-0001.jpg", 8, 8, 72, 0x102030);
    OpenDialogEx dialog(false);
    dialog.setFilter(OpenFileDlgFilter(loaderSrv(), true).filter());
    dialog.setFolder(dir.path().c_str());
    whenModal([&] {
        TFileDialog* d = dialog.dialog();
        ASSERT_NE(d, nullptr);
        // Both Qt widgets are found by object name inside the chooser, and the test fails cleanly
        // if a name is missing.
        auto* name = d->Chooser()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(pmtest::showActive(*d));
        EXPECT_EQ(QApplication::focusWidget(), name);
        auto* list = d->Chooser()->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        // The folder is read in the background: wait until its file is listed.
        QElapsedTimer t;
        t.start();
        // Polls in 5 ms slices for at most 10 seconds while the file system model fills the list.
        while (list->model()->rowCount(list->rootIndex()) == 0 && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_GT(list->model()->rowCount(list->rootIndex()), 0);
        QHeaderView* header = list->header();
        // One margin per side: the style's focus-frame margin plus one pixel.
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        int right = 0;
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const QString title = list->model()->headerData(column, Qt::Horizontal).toString();
            // A column must fit its title and also the widest cell below it.
            int needed = header->fontMetrics().horizontalAdvance(title) + 2 * margin;
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
                const QModelIndex cell = list->model()->index(row, column, list->rootIndex());
                int text = list->fontMetrics().horizontalAdvance(cell.data().toString()) + 2 * margin;
                // Column 0 also draws the file icon and the tree indentation, so those widths
                // count toward its need.
                if (column == 0)
                    text += list->iconSize().width() + 2 * margin + list->indentation();
                needed = std::max(needed, text);
            }
            EXPECT_LE(needed, header->sectionSize(column)) << title.toStdString();
            // Tracks the right edge of the last visible column so it can be compared with the
            // viewport width.
            right = std::max(right, header->sectionViewportPosition(column) + header->sectionSize(column));
        }
        EXPECT_LE(right, list->viewport()->width()) << "every column inside the list";
        dialogtest::clickStandardButton(*d, QDialogButtonBox::Cancel);
    }, dialogtest::closer(dialog));
    bool browser = false;
    EXPECT_FALSE(dialog.execute(browser));
}

TEST_F(OpenDialogExTest, ColourLineFollowsTheBitsPerPixel)
{
    const struct {
        int bits;
        const char* text;
    } lines[] = {{0, "16,7 Million Colors (32bit)"}, {32, "16,7 Million Colors (32bit)"},
                 {24, "16,7 Million Colors (24bit)"}, {16, "65536 Colors (16bit)"},
                 {15, "32768 Colors (15bit)"},        {8, "256 Colors (8bit)"},
                 {4, "16 Colors (4bit)"},             {1, "2 Colors (1bit)"},
                 {2, "not available"},                {48, "not available"}};
    for (const auto& l : lines)
        EXPECT_EQ(OpenDialogEx::colourLine(l.bits), GString(l.text)) << l.bits;
}

TEST_F(OpenDialogExTest, BrowserClosesTheDialogWithTheFolderOnDisplay)
{
    std::filesystem::create_directory(dir.file("album"));
    OpenDialogEx dialog(true);
    dialog.setFilter(OpenFileDlgFilter(loaderSrv(), true).filter());
    dialog.setFolder(dir.file("album").c_str());
    bool browser = false;
    whenModal([&] {
        click(dialog.browserButton());
    }, dialogtest::closer(dialog));
    // Browser ends the run as a non-acceptance (false), sets the flag and keeps the displayed
    // folder in canonical form, with no files.
    EXPECT_FALSE(dialog.execute(browser));
    EXPECT_TRUE(browser);
    EXPECT_EQ(std::string(dialog.browserFolder().c_str()), std::filesystem::canonical(dir.file("album")).string());
    EXPECT_TRUE(dialog.fileNames().empty());

    // The next run starts without it; a cancel gives false and no files.
    whenModal([&] { dialogtest::clickStandardButton(*dialog.dialog(), QDialogButtonBox::Cancel); }, dialogtest::closer(dialog));
    EXPECT_FALSE(dialog.execute(browser));
    EXPECT_FALSE(browser);
    EXPECT_TRUE(dialog.fileNames().empty());
}

TEST_F(OpenDialogExTest, SeveralFilesComeBackAsAbsolutePathsInTheirOrder)
{
    const std::string a = savedJpeg("a.jpg", 8, 8, 72, 0xFF0000);
    const std::string b = savedJpeg("b.jpg", 8, 8, 72, 0x00FF00);
    OpenDialogEx dialog(true);
    dialog.setFilter(OpenFileDlgFilter(loaderSrv(), true).filter());
    dialog.setFolder(dir.path().c_str());
    bool browser = false;
    whenModal([&] {
        // Two quoted names in one field select both files; the result keeps the typed order, b
        // before a.
        dialogtest::typeFileName(*dialog.dialog(), "\"b.jpg\" \"a.jpg\"");
        dialogtest::clickStandardButton(*dialog.dialog(), QDialogButtonBox::Open);
    }, dialogtest::closer(dialog));
    ASSERT_TRUE(dialog.execute(browser));
    const GFileNameVector names = dialog.fileNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(std::string(names[0].c_str()), std::filesystem::canonical(b).string());
    EXPECT_EQ(std::string(names[1].c_str()), std::filesystem::canonical(a).string());
    // fileName() gives the first chosen file.
    EXPECT_EQ(std::string(dialog.fileName().c_str()), std::filesystem::canonical(b).string());
}

} // namespace
