// Printing one picture on one page.
#include "manage/print/TLayoutPrint.h"
#include "ui/controls/OpenPictures.h"

#include "libs/GCL/GExNoMemory.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

TLayoutPrint::TLayoutPrint(TForm* owner) : owner_(owner) {}

TLayoutPrint::~TLayoutPrint() = default;

TRect TLayoutPrint::FitCentred(GSize picture, const TRect& page)
{
    if (picture.width <= 0 || picture.height <= 0 || page.Width() <= 0 || page.Height() <= 0)
        return TRect(page.Left, page.Top, page.Left, page.Top);
    const double scale = std::min(double(page.Width()) / picture.width, double(page.Height()) / picture.height);
    const int w = std::max(1, int(std::lround(picture.width * scale)));
    const int h = std::max(1, int(std::lround(picture.height * scale)));
    const int left = page.Left + (page.Width() - w) / 2;
    const int top = page.Top + (page.Height() - h) / 2;
    return TRect(left, top, left + w, top + h);
}

GString TLayoutPrint::PdfFileFor(const GFileName& picture)
{
    GString folder = picture.getPath();
    if (folder.isEmpty()) {
        const char* home = std::getenv("HOME");
        folder = home && *home ? GString(home) : GString("/tmp");
        if (folder.at(folder.length() - 1) != '/')
            folder.append("/");
    }
    GString stem = picture.getName(false);
    if (stem.isEmpty())
        stem = "Picture";
    return folder + stem + ".pdf";
}

TModalResult TLayoutPrint::ShowModal()
{
    if (!singlePicture_ || !picture_)
        return mrCancel;
    // Without a printer the dialog offers the file printer, which every desktop has: a PDF file
    // beside the picture, named after it.
    if (TPrinter::Printers().empty())
        printer_.SetOutputFile(PdfFileFor(picture_->fileName()).c_str());
    if (!ExecutePrintDialog(printer_, owner_ ? owner_->Handle() : 0))
        return mrCancel;
    return printPicture() ? mrOk : mrAbort;
}

bool TLayoutPrint::printPicture()
{
    // Objects print as they are shown: a picture with several layers prints a flattened copy.
    std::unique_ptr<PM::Picture> flat;
    const PM::Picture* source = picture_;
    if (picture_->layerCount() > 1) {
        try {
            flat.reset(picture_->clone());
        } catch (const GExNoMemory&) {
            return false;
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!flat->flatten())
            return false;
        source = flat.get();
    }
    const PixMapARGB32* pixels = source->background() ? source->background()->pixMap() : nullptr;
    if (!pixels || pixels->width() <= 0 || pixels->height() <= 0)
        return false;
    if (!printer_.BeginDoc(picture_->fileName().c_str()))
        return false;
    const TRect place = FitCentred(GSize(pixels->width(), pixels->height()), printer_.PageRect());
    if (!printer_.DrawPixels(place, pixels->data(), pixels->width(), pixels->height(), pixels->width())) {
        printer_.Abort();
        return false;
    }
    return printer_.EndDoc();
}

void TLayoutPrint::ListOpenPictures(TFileListView& list)
{
    listOpenPictures(list);
}
