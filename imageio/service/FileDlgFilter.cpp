// The format lists of the open and save dialogs, built from the registered loaders.
#include "imageio/service/FileDlgFilter.h"

#include "imageio/service/LoaderSrv.h"

#include "libs/GCL/GStringTable.h"

namespace {

constexpr int kMsgAllFiles = 49206;     // "All files (*.*)|*.*"
constexpr int kMsgAllSupported = 49215; // "All supported graphic formats"

} // namespace

// Linear scan of formats_, which build fills in entry order, so the answer counts only the
// per-format entries and never the two leading entries that the open filter may add.
int FileDlgFilter::indexOf(GImageFormat format) const
{
    for (std::size_t i = 0; i < formats_.size(); ++i)
        if (formats_[i] == format)
            return int(i);
    return -1;
}

GImageFormat FileDlgFilter::formatAt(int index) const
{
    return formats_[std::size_t(index)];
}

GString FileDlgFilter::extensionPattern(GImageFormat format) const
{
    GString pattern("*.");
    // Example: extensions "jpg;jpeg" become "*.jpg;*.jpeg".
    pattern += loaders_.formatExtensions(format).replaceAll(";", ";*.");
    return pattern;
}

template <typename Test>
void FileDlgFilter::build(Test test)
{
    // The order in which loaders_.formats() yields the formats becomes the order of the entries,
    // of formats_ and of the description lines alike.
    for (GImageFormat format : loaders_.formats()) {
        if (!test(format))
            continue;
        const GString description = loaders_.formatName(format);
        const GString pattern = extensionPattern(format);
        formats_.push_back(format);
        filter_ += description + " (" + pattern + ")|" + pattern + "|";
        descriptions_ += description + " (" + pattern + ")\n";
    }
    // Every entry ends in "|" and every description in a newline, so dropping the last character
    // removes the trailing separator; when no format passed the test, both stay empty.
    if (!filter_.isEmpty())
        filter_ = filter_.left(filter_.length() - 1);
    if (!descriptions_.isEmpty())
        descriptions_ = descriptions_.left(descriptions_.length() - 1);
}

OpenFileDlgFilter::OpenFileDlgFilter(const LoaderSrv &loaders, bool withAllEntries) : FileDlgFilter(loaders)
{
    // The per-format list has to exist first, because the "All supported" entry below is joined
    // from formats_.
    build([&](GImageFormat f) { return loaders_.showInOpenDialog(f); });
    if (!withAllEntries)
        return;
    GString all;
    for (GImageFormat format : formats_) {
        if (!all.isEmpty())
            all += ";";
        all += extensionPattern(format);
    }
    GString lead = LoadRStrG(kMsgAllFiles);
    lead += "|";
    lead += LoadRStrG(kMsgAllSupported);
    lead += "|";
    lead += all;
    // The per-format entries are appended only when there are any, so the filter never ends in a
    // bare "|"; formats_ is untouched, so positions from indexOf still exclude the two leading
    // entries.
    if (!filter_.isEmpty()) {
        lead += "|";
        lead += filter_;
    }
    filter_ = lead;
}

SaveFileDlgFilter::SaveFileDlgFilter(const LoaderSrv &loaders) : FileDlgFilter(loaders)
{
    build([&](GImageFormat f) { return loaders_.canSave(f); });
}
