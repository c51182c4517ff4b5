// The layout print command in its single-picture form: the user chooses a printer in the print
// dialog (a PDF file when the system has no printer), and the picture is printed fitted and
// centred on one page. Layouts of several pictures
// on a page are not part of the program yet.
//
// The main window's Print command:
//     TLayoutPrint print(this);
//     print.SetSinglePictureMode(true);
//     print.SetPicture(picture);
//     if (print.ShowModal() == mrAbort) show that printing failed;
#pragma once
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GSize.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Printers.h"

class TFileListView;

namespace PM {
class Picture;
}

class TLayoutPrint {
public:
    explicit TLayoutPrint(TForm* owner);
    ~TLayoutPrint();
    TLayoutPrint(const TLayoutPrint&) = delete;
    TLayoutPrint& operator=(const TLayoutPrint&) = delete;

    void SetSinglePictureMode(bool on) { singlePicture_ = on; }
    // The picture to print (not owned).
    void SetPicture(PM::Picture* picture) { picture_ = picture; }

    // Asks for the printer and prints: mrOk when the page went to the printer, mrCancel when
    // the dialog was cancelled (or there is nothing to print), mrAbort when the job failed.
    TModalResult ShowModal();
    TPrinter& Printer() { return printer_; }

    // The PDF file proposed when the system has no printer: the picture's folder (the home
    // folder for a picture never saved) and its name with ".pdf".
    static GString PdfFileFor(const GFileName& picture);
    // The largest rectangle of the picture's proportions that fits the page, centred on it.
    static TRect FitCentred(GSize picture, const TRect& page);
    // Appends the pictures open in the editor to the file list, after the files it holds, each
    // with a preview rendered from the picture.
    static void ListOpenPictures(TFileListView& list);

private:
    // Prints the picture on one page of the chosen printer; false when the job failed.
    bool printPicture();

    TForm* owner_;
    bool singlePicture_ = false;
    PM::Picture* picture_ = nullptr;
    TPrinter printer_;
};
