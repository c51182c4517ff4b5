// The undo steps of the whole picture's geometry.
#pragma once
#include "model/undo/actions/OneOpActions.h"
#include "model/undo/ops/PicOpCropPicture.h"
#include "model/undo/ops/PicOpFlipPicture.h"
#include "model/undo/ops/PicOpResizePicture.h"
#include "model/undo/ops/PicOpRotatePicture.h"
#include "model/undo/ops/PicOpRotatePicture180.h"
#include "model/undo/ops/PicOpRotatePicture90.h"
#include "model/undo/ops/PicOpScalePicture.h"

#include "libs/GCL/GColor.h"
#include "libs/GCL/GSize.h"

#include <cstdint>

// (picture, size, quality)
class ActnScalePicture : public OneOpPictureAction<PicOpScalePicture, 49307, GSize, uint8_t> {
public:
    using OneOpPictureAction::OneOpPictureAction;
};

// (picture, size, anchor 0-8, fill colour)
class ActnResizePicture : public OneOpPictureAction<PicOpResizePicture, 50005, GSize, uint8_t, GColor> {
public:
    using OneOpPictureAction::OneOpPictureAction;
};

// (picture, rectangle)
class ActnCropPicture : public OneOpPictureAction<PicOpCropPicture, 49300, ClipRect> {
public:
    using OneOpPictureAction::OneOpPictureAction;
};

// (picture, crop flag, quality, angle in radians)
class ActnRotatePicture : public OneOpPictureAction<PicOpRotatePicture, 49301, uint8_t, uint8_t, double> {
public:
    using OneOpPictureAction::OneOpPictureAction;
};

// (picture, left)
class ActnRotatePicture90 : public OneOpPictureAction<PicOpRotatePicture90, 49301, bool> {
public:
    using OneOpPictureAction::OneOpPictureAction;
};

// No constructor data beyond the picture: Args is empty, so the stored tuple is empty and buildOps
// appends PicOpRotatePicture180(picture) alone. It shares message text 49301 with
// ActnRotatePicture and ActnRotatePicture90, so all three rotations show the same name in the undo
// list.
class ActnRotatePicture180 : public OneOpPictureAction<PicOpRotatePicture180, 49301> {
public:
    using OneOpPictureAction::OneOpPictureAction;
};

// (picture, horizontal)
class ActnFlipPicture : public OneOpPictureAction<PicOpFlipPicture, 49308, bool> {
public:
    using OneOpPictureAction::OneOpPictureAction;
};
