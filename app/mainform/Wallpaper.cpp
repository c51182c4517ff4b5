// Picture > Wallpaper: the active picture as the desktop's background, centred, tiled or
// stretched.
#include "app/mainform/MainForm.h"

#include "imageio/loaders/GImageFormat.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GFileLocations.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GuiContext.h"
#include "model/picture/Picture.h"
#include "platform/win32/Wallpaper.h"

// Both strings are passed unchanged to setWallpaperStyleValues. The picture is saved as a BMP
// first, and only after a complete save is the desktop pointed at the file.
void TMainForm::SetWallpaper(const char* tileWallpaper, const char* wallpaperStyle)
{
    PM::Picture* picture = ActivePicture();
    if (!picture || !services.loader)
        return;
    // A BMP in the data folder, named after the product.
    const GString name = guiContext().productTitle(true, false) + " " + LoadRStrG(49567) + ".bmp";
    const GFileName file = filePathFor(GFileKind::Data, name, ProgramFolder());
    // An empty path from filePathFor is treated as a failed save and shows the same error.
    if (file.isEmpty() || services.loader->save(file, *picture, GFormat::BMP, nullptr) != kLoadDone) {
        ShowSaveError();
        return;
    }
    pmwin32::setWallpaperStyleValues(tileWallpaper, wallpaperStyle);
    // SPIF_UPDATEINIFILE keeps the new wallpaper in the user profile, and SPIF_SENDWININICHANGE
    // tells other windows about the change. Usage is counted only when the system accepts the
    // wallpaper.
    if (SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, file.c_str(), SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE))
        CountUsage("PicSaveAsDesktop");
}

void TMainForm::PicWallpaperCenterClick() { SetWallpaper("0", "0"); }
void TMainForm::PicWallpaperTileClick() { SetWallpaper("1", "0"); }
void TMainForm::PicWallpaperStretchClick() { SetWallpaper("0", "2"); }
