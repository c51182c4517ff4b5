// Saving: under the picture's own name with the copy question, under a chosen name and format,
// and the flattened writes of the layout pictures.
#include "app/mainform/MainForm.h"

#include "app/mainform/SaveNames.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "model/picture/Picture.h"

#include <memory>

int TMainForm::SavePicture(PM::Picture& picture, bool askForCopy)
{
    return SavePictureToFile(picture, picture.fileName(), GImageFormat(picture.format()), askForCopy, true);
}

int TMainForm::SavePictureToFile(PM::Picture& picture, const GFileName& name, GImageFormat format, bool askForCopy,
                                 bool adoptName)
{
    LoaderSrv* loader = services.loader;
    if (!loader)
        return kLoadFailed;
    if (format == 0 || !loader->canSave(format))
        return SavePictureAs(picture);

    GFileName target = name;
    int result = kLoadFailed;
    const std::uint8_t kind = picture.kind();
    if (kind == 1 || kind == 2) {
        // The layout pictures are written flattened. The picture itself keeps its objects, so
        // that a failed write loses nothing: a flattened copy goes to the file.
        std::unique_ptr<PM::Picture> flat(picture.clone());
        if (!flat->flatten())
            return kLoadFailed;
        GParamSet options;
        if (kind == 1)
            options.setBool("EncodeAlpha", true);
        result = loader->save(target, *flat, format, kind == 1 ? &options : nullptr);
        if (result == kLoadDone)
            picture.setModified(false);
    } else {
        if (askForCopy && !savenames::isCopyName(target)) {
            const int answer = AskQuestion(1, LoadRStrG(50383),
                                           {{3, LoadRStrG(50446)}, {4, LoadRStrG(50447)}, {2, LoadRStrG(49185)}});
            if (answer == 2)
                return kLoadCancelled;
            if (answer != 3) {
                target = savenames::copyName(target);
                picture.setFileName(target);
                PictureRenamed(picture);
            }
        }
        result = loader->save(target, picture, format, nullptr);
    }
    if (result == kLoadDone) {
        if (adoptName) {
            picture.setFormat(format);
            picture.setFileName(target);
            PictureRenamed(picture);
        }
        CountUsage("SavedImages");
    }
    return result;
}

void TMainForm::ShowSaveError()
{
    errorBox(LoadRStrG(49495));
}
