// The undo step a task-assistant page leaves: the whole picture from before the page's work.
#include "model/undo/actions/ActnModalSessionResult.h"

#include "model/picture/Picture.h"

#include "libs/GCL/GStream.h"

ActnModalSessionResult::~ActnModalSessionResult()
{
    delete stream_;
}

GStream* ActnModalSessionResult::sessionBackupStream()
{
    // Handed over once: the base action owns it from here on.
    GStream* s = stream_;
    stream_ = nullptr;
    return s;
}

bool ActnModalSessionResult::saveCurrentState(GStream& stream)
{
    return picture_ && picture_->writeToStream(stream);
}

bool ActnModalSessionResult::restoreState(GStream& stream)
{
    return picture_ && picture_->readFromStream(stream);
}

OperationTargetRects ActnModalSessionResult::operationTargetRects() const
{
    OperationTargetRects rects;
    rects[TargetPicture] = ClipRect();
    return rects;
}
