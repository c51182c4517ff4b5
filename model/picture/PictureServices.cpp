// The user interface's services to long picture operations.
#include "model/picture/PictureServices.h"

namespace PM {

OperationProgress::~OperationProgress() = default;

PictureServices& pictureServices()
{
    static PictureServices services;
    return services;
}

std::unique_ptr<OperationProgress> makeOperationProgress()
{
    // Without an installed makeProgress hook the caller gets null and has to run without a
    // progress window.
    const auto& make = pictureServices().makeProgress;
    return make ? make() : nullptr;
}

int nextUnnamedPictureNumber()
{
    const auto& next = pictureServices().nextUnnamedNumber;
    if (next)
        return next();
    // This counter is used only while no hook is installed; it starts at 1 and keeps counting
    // across calls for the life of the program.
    static int counter = 1;
    return counter++;
}

} // namespace PM
