// The sort order and the path of file descriptions.
#include "ui/controls/FileDesc.h"

#include <strings.h>

namespace {

template <typename T> int order(T a, T b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

} // namespace

std::string FileDescBase::fullPath() const
{
    char path[pmwin32::MAX_PATH];
    return fullPidl && pmwin32::SHGetPathFromIDListA(fullPidl.get(), path) ? std::string(path) : std::string();
}

int FileDescBase::compare(const FileDescBase& other, GFileSortCriterion criterion, bool forward) const
{
    const bool upHere = name == "..", upThere = other.name == "..";
    if (upHere || upThere)
        return upHere == upThere ? 0 : upHere ? -1 : 1;
    if (isFolder != other.isFolder)
        return (isFolder != forward) ? -1 : 1;
    int c = 0;
    switch (criterion) {
    case scrName: c = strcasecmp(name.c_str(), other.name.c_str()); break;
    case scrFileSize: c = order(fileSize, other.fileSize); break;
    case scrType: c = strcasecmp(typeText().c_str(), other.typeText().c_str()); break;
    case scrDate: c = order(writeTime, other.writeTime); break;
    case scrMedia: c = strcasecmp(mediaText().c_str(), other.mediaText().c_str()); break;
    case scrImgWidth: c = order(imgWidth, other.imgWidth); break;
    case scrImgHeigth: c = order(imgHeight, other.imgHeight); break;
    case scrImgSize: c = order(std::int64_t(imgWidth) * imgHeight, std::int64_t(other.imgWidth) * other.imgHeight); break;
    case scrImgBPP: c = order(imgBpp, other.imgBpp); break;
    case scrDesc: c = strcasecmp(descriptionText().c_str(), other.descriptionText().c_str()); break;
    default: return 0;
    }
    c = c < 0 ? -1 : c > 0 ? 1 : 0;
    return forward ? c : -c;
}
