// The open pictures in a file list.
#include "ui/controls/OpenPictures.h"

#include "model/picture/Picture.h"
#include "ui/MainWindowServices.h"
#include "ui/controls/FileListView.h"

#include <algorithm>
#include <vector>

void openPicturePreviewSize(int width, int height, int boxWidth, int boxHeight, int& previewWidth, int& previewHeight)
{
    // A picture with no area gets a 1x1 preview, which also keeps the divisions below from
    // dividing by zero.
    if (width <= 0 || height <= 0) {
        previewWidth = previewHeight = 1;
        return;
    }
    // Products are taken in 64 bits so that large sizes do not overflow. Example, 100x100 box: for
    // 300x400, 100*400 > 300*100, so the height limits and the preview is 75x100; for 400x300 it
    // is 100x75. A picture that fits the box also takes the box's width, its height scaled to
    // match and then capped by the clamp.
    const bool larger = width > boxWidth || height > boxHeight;
    // The box is relatively wider than the picture: its height limits.
    if (larger && std::int64_t(boxWidth) * height > std::int64_t(width) * boxHeight) {
        previewWidth = int(std::int64_t(width) * boxHeight / height);
        previewHeight = boxHeight;
    } else {
        previewWidth = boxWidth;
        previewHeight = int(std::int64_t(height) * boxWidth / width);
    }
    previewWidth = std::max(1, std::min(previewWidth, boxWidth));
    previewHeight = std::max(1, std::min(previewHeight, boxHeight));
}

void listOpenPictures(TFileListView& list)
{
    const MainWindowServices& services = mainWindowServices();
    if (!services.allPictures)
        return;
    const int boxWidth = list.ThumbWidth(), boxHeight = list.ThumbHeight();
    for (PM::Picture* picture : services.allPictures()) {
        if (!picture)
            continue;
        auto desc = std::make_unique<EditorFileDesc>(list.Canvas);
        const std::string fileName = picture->fileName().c_str();
        const std::size_t slash = fileName.rfind('/');
        // Only the part after the last '/' is shown; a name without one is kept whole.
        desc->name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
        desc->picture = picture;
        desc->readInfo();
        desc->makeThumbnail(boxWidth, boxHeight);
        // These are set after readInfo and makeThumbnail, so the item keeps the picture's own size
        // and 32 bits per pixel, whatever those calls read.
        desc->info.width = desc->imgWidth = picture->width();
        desc->info.height = desc->imgHeight = picture->height();
        desc->imgBpp = 32;
        openPicturePreviewSize(picture->width(), picture->height(), boxWidth, boxHeight, desc->info.previewWidth,
                               desc->info.previewHeight);
        if (desc->preview && services.renderThumbnail) {
            const int pw = desc->info.previewWidth, ph = desc->info.previewHeight;
            // The buffer starts white. On success, each pixel is copied with its alpha byte forced
            // to 0xFF, and copying stops at the first row the preview cannot give.
            std::vector<std::uint32_t> pixels(std::size_t(pw) * std::size_t(ph), 0xFFFFFFFFu);
            if (services.renderThumbnail(*picture, pw, ph, pixels.data())) {
                for (int y = 0; y < ph; ++y) {
                    auto* row = static_cast<std::uint32_t*>(desc->preview->ScanLine(y));
                    if (!row)
                        break;
                    for (int x = 0; x < pw; ++x)
                        row[x] = 0xFF000000u | pixels[std::size_t(y) * std::size_t(pw) + std::size_t(x)];
                }
            }
        }
        TListItem* item = list.Add();
        // The list item takes ownership of the description.
        item->Data = desc.release();
    }
    // Repaints once, after every item is added.
    list.Invalidate();
}
