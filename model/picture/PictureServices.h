// What long picture operations need from the user interface above the document model: a progress
// window and the number that names a new unnamed picture.
#pragma once
#include "libs/GCL/GString.h"

#include <functional>
#include <memory>

namespace PM {

// A progress window of a long operation: the caller shows it, sets its caption, maximum and
// position, and deletes it when the work is done.
class OperationProgress {
public:
    virtual ~OperationProgress();
    virtual void setCaption(const GString& caption) = 0;
    virtual void setMax(int max) = 0;
    virtual void setPosition(int position) = 0;
    virtual void show() = 0;
};

// Installed by the main window at start; unset members answer as without one: no progress window,
// and unnamed pictures numbered by the document model itself from 1 up.
struct PictureServices {
    std::function<std::unique_ptr<OperationProgress>()> makeProgress;
    std::function<int()> nextUnnamedNumber;
};

// The program's one set; tests fill it and clear it again.
PictureServices& pictureServices();
// A progress window from the hook, or null without one.
std::unique_ptr<OperationProgress> makeOperationProgress();
int nextUnnamedPictureNumber();

} // namespace PM
