// The open and save filters of the file dialogs, as the registered loaders list them.
#include "imageio/service/FileDlgFilter.h"
#include "imageio/service/LoaderSrv.h"

#include "libs/GCL/GStringTable.h"

#include "tests/support/BuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The per-format entries in format order, with whether each belongs to the open and the save
// filter, as the formats' loaders describe themselves.
struct Entry {
    // The format number, which the loaders also use as their key.
    GImageFormat format;
    const char *description;
    const char *patterns;
    // Whether the format is expected in the open filter and in the save filter.
    bool open, save;
};
// The expected entries, listed in format order 1 to 18. Only formats that the LoaderSrv has
// registered are taken from this table.
const Entry kEntries[] = {
    {1, "Windows Bitmap", "*.bmp;*.dib;*.rle", true, true},
    {2, "Windows Metafile", "*.wmf;*.emf", true, false},
    {3, "Windows Icon", "*.ico", true, true},
    {4, "CompuServe GIF", "*.gif", true, true},
    {5, "JPEG Image", "*.jpg;*.jpe;*.jpeg;*.jfif", true, true},
    {6, "TALVEN Bitmap", "*.tvb", true, true},
    {7, "TALVEN Picto Mender Image", "*.pvi", true, true},
    {8, "Kodak Photo CD", "*.pcd", true, false},
    {9, "ZSoft Paintbrush", "*.pcx", true, true},
    {10, "Portable Network Graphics", "*.png", true, true},
    {11, "Portable Pixmap", "*.ppm", true, true},
    {12, "Portable Greymap", "*.pgm", true, true},
    {13, "Portable Bitmap", "*.pbm", true, false},
    {14, "Adobe Photoshop", "*.psd", true, true},
    {15, "Sun Rasterfile", "*.ras;*.rast;*.sun", true, true},
    {16, "Amiga Interchange Format", "*.lbm;*.iff", true, false},
    {17, "Truevision (Targa)", "*.tga", true, true},
    {18, "Tagged Image File Format", "*.tif;*.tiff", true, true},
};

class FileDlgFilterTest : public ::testing::Test
{
protected:
    // Each test first loads the string table from the resources folder, and stops if that fails.
    void SetUp() override { ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str())); }

    // Checks the format against the list the loader service reports.
    bool registered(GImageFormat f) const
    {
        const ImageFormatVector all = loaders.formats();
        return std::find(all.begin(), all.end(), f) != all.end();
    }

    // The expected filter text, descriptions and formats of the registered formats passing a test.
    template <typename Keep>
    void expected(Keep keep, std::string &filter, std::string &descriptions, ImageFormatVector &formats,
                  std::string &patterns) const
    {
        for (const Entry &e : kEntries) {
            // Formats that are not registered are skipped, so the expected texts follow the
            // build's actual loaders.
            if (!registered(e.format) || !keep(e))
                continue;
            // For example, "Windows Bitmap (*.bmp;*.dib;*.rle)".
            const std::string d = std::string(e.description) + " (" + e.patterns + ")";
            // Filter text pairs are description|patterns, joined by "|" only between entries, so
            // no separator leads or trails.
            filter += (filter.empty() ? "" : "|") + d + "|" + e.patterns;
            // Descriptions are separated by newlines. The patterns are joined with ";" to form the
            // "All supported graphic formats" entry.
            descriptions += (descriptions.empty() ? "" : "\n") + d;
            patterns += (patterns.empty() ? "" : ";") + std::string(e.patterns);
            formats.push_back(e.format);
        }
    }

    LoaderSrv loaders;
};

} // namespace

TEST_F(FileDlgFilterTest, OpenFilterListsEveryFormat)
{
    ASSERT_TRUE(registered(1) && registered(18)) << "the filters need the first and last formats";
    std::string filter, descriptions, patterns;
    ImageFormatVector formats;
    expected([](const Entry &e) { return e.open; }, filter, descriptions, formats, patterns);

    // With false, the filter holds only the per-format entries.
    OpenFileDlgFilter plain(loaders, false);
    EXPECT_EQ(std::string(plain.filter().c_str()), filter);
    EXPECT_EQ(std::string(plain.descriptions().c_str()), descriptions);
    EXPECT_EQ(plain.formats(), formats);

    // With true, two entries come first: all files, and every supported pattern together.
    OpenFileDlgFilter all(loaders, true);
    EXPECT_EQ(std::string(all.filter().c_str()),
              "All files (*.*)|*.*|All supported graphic formats|" + patterns + "|" + filter);
    EXPECT_EQ(std::string(all.descriptions().c_str()), descriptions) << "without the leading entries";
    // Positions count the per-format entries only.
    EXPECT_EQ(all.indexOf(1), 0);
    EXPECT_EQ(all.formatAt(int(formats.size()) - 1), 18);
    // Neither text ends with a separator.
    EXPECT_EQ(filter.substr(0, 52), "Windows Bitmap (*.bmp;*.dib;*.rle)|*.bmp;*.dib;*.rle");
    const std::string text = all.filter().c_str();
    // The text ends with the TIFF patterns, which are exactly 12 characters long.
    EXPECT_EQ(text.substr(text.size() - 12), "*.tif;*.tiff");
    // The last description is 25 + 14 = 39 characters long.
    EXPECT_EQ(descriptions.substr(descriptions.size() - 39), "Tagged Image File Format (*.tif;*.tiff)");
}

TEST_F(FileDlgFilterTest, SaveFilterListsTheWritableFormats)
{
    std::string filter, descriptions, patterns;
    ImageFormatVector formats;
    expected([](const Entry &e) { return e.save; }, filter, descriptions, formats, patterns);
    SaveFileDlgFilter save(loaders);
    EXPECT_EQ(std::string(save.filter().c_str()), filter);
    EXPECT_EQ(save.formats(), formats);
    // indexOf gives -1 for a format that is not in this filter.
    EXPECT_EQ(save.indexOf(8), -1) << "Photo CD cannot be written";
    EXPECT_EQ(save.indexOf(2), -1) << "nor metafiles";
    // formatAt undoes indexOf for a format that is in the list.
    EXPECT_EQ(save.formatAt(save.indexOf(5)), 5);
}

TEST_F(FileDlgFilterTest, ExtensionPatterns)
{
    SaveFileDlgFilter save(loaders);
    // A format with several extensions gives them all, joined by ";".
    EXPECT_EQ(save.extensionPattern(5), "*.jpg;*.jpe;*.jpeg;*.jfif");
    EXPECT_EQ(save.extensionPattern(10), "*.png") << "one extension, no separator";
}
