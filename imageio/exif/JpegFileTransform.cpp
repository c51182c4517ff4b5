// Turning and mirroring JPEG files in place without decoding them, over TurboJPEG's tjTransform.
#include "imageio/exif/JpegFileTransform.h"

#include "imageio/loaders/GImageFormat.h"
#include "imageio/exif/JpegExifUpkeep.h"
#include "imageio/loaders/SafeFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

bool transformJpegBytes(const std::vector<std::uint8_t>& in, int transform, std::vector<std::uint8_t>& out) {
    if (transform < JpegTransform::None || transform > JpegTransform::Rot270 || in.empty())
        return false;
    tjhandle handle = tjInitTransform();
    if (!handle)
        return false;
    tjtransform xform{};
    xform.op = transform; // the lossless transform codes are TurboJPEG's operation codes
    xform.options = TJXOPT_TRIM;
    unsigned char* dst = nullptr;
    unsigned long dstSize = 0;
    const int rc = tjTransform(handle, in.data(), static_cast<unsigned long>(in.size()), 1, &dst, &dstSize, &xform,
                               0);
    bool ok = rc == 0 && dst && dstSize > 0;
    if (ok)
        out.assign(dst, dst + dstSize);
    tjFree(dst);
    tjDestroy(handle);
    return ok;
}

// Moves all of `size` bytes with read or write, going on after interruptions and short counts.
template <class Transfer>
static bool transferAll(Transfer transfer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = transfer(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

static bool readWholeFile(int fd, std::vector<std::uint8_t>& data) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<std::uint64_t>(st.st_size) > (std::uint64_t(1) << 31))
        return false;
    data.resize(static_cast<std::size_t>(st.st_size));
    return transferAll([&](std::size_t done) { return ::read(fd, data.data() + done, data.size() - done); },
                       data.size());
}

static bool writeAll(int fd, const std::vector<std::uint8_t>& data) {
    return transferAll([&](std::size_t done) { return ::write(fd, data.data() + done, data.size() - done); },
                       data.size());
}

bool transformJpegFile(const GString& fileName, int transform) {
    if (fileName.isEmpty())
        return false;
    // A file reached through links is turned where it lies, and the links stay links: the turned
    // copy must replace the file itself, never the link the user opened.
    char* resolved = ::realpath(fileName.c_str(), nullptr);
    if (!resolved)
        return false;
    const std::string source(resolved);
    std::free(resolved);

    // A file the user may not change stays as it is, as it would where read-only files cannot be
    // deleted.
    if (::access(source.c_str(), W_OK) != 0)
        return false;
    std::vector<std::uint8_t> input, output;
    {
        const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return false;
        const bool ok = readWholeFile(in, input);
        ::close(in);
        if (!ok)
            return false;
    }
    if (!transformJpegBytes(input, transform, output))
        return false;
    // The Exif block follows the turn: sizes, orientation and thumbnail.
    (void)refreshExifAfterTransform(output, transform);

    // The turned file goes to a fresh, exclusively created file beside the source with the
    // source's mode, so that a leftover of a crashed run cannot block the turn; the writer removes
    // it on every way out that does not end in the rename.
    SafeFileWriter target(source);
    if (!target.begin())
        return false;
    const int out = ::open(target.tempName().c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (out < 0)
        return false;
    const bool written = writeAll(out, output);
    if (::close(out) != 0 || !written)
        return false;
    return target.commit();
}
