// The format lists of the open and save dialogs, built from the registered loaders.
#pragma once

#include "imageio/loaders/GImageFormat.h"

#include "libs/GCL/GString.h"

class LoaderSrv;

// The filter text of a file dialog ("description (patterns)|patterns|..."), the same descriptions
// one per line for format combo boxes, and the formats in the order of their entries, so that an
// entry's position turns back into a format and the reverse.
class FileDlgFilter
{
public:
    virtual ~FileDlgFilter() = default;

    // Position of the format among the per-format entries; -1 when it is not listed.
    int indexOf(GImageFormat format) const;
    // The format at a valid position.
    GImageFormat formatAt(int index) const;
    // "*." and the format's extensions with every ";" turned into ";*.".
    GString extensionPattern(GImageFormat format) const;

    const ImageFormatVector &formats() const { return formats_; }
    const GString &filter() const { return filter_; }
    const GString &descriptions() const { return descriptions_; }

protected:
    explicit FileDlgFilter(const LoaderSrv &loaders) : loaders_(loaders) {}
    // Lists the formats that pass the test, in ascending id order.
    template <typename Test>
    void build(Test test);

    const LoaderSrv &loaders_;
    ImageFormatVector formats_;
    GString filter_;
    GString descriptions_;
};

// Every format the open dialog shows; with withAllEntries led by "All files" and by all supported
// formats together.
class OpenFileDlgFilter : public FileDlgFilter
{
public:
    OpenFileDlgFilter(const LoaderSrv &loaders, bool withAllEntries);
};

// Every format that can be written.
class SaveFileDlgFilter : public FileDlgFilter
{
public:
    explicit SaveFileDlgFilter(const LoaderSrv &loaders);
};
