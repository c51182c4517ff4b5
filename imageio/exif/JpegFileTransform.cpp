// Turning and mirroring JPEG files in place without decoding them, over TurboJPEG's tjTransform.
#include "imageio/exif/JpegFileTransform.h"

#include "imageio/loaders/GImageFormat.h"
#include "imageio/exif/JpegExifUpkeep.h"

#include <cerrno>
#include <cstdio>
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
    const std::string source(fileName.c_str());
    std::string temp = source;
    temp.back() = temp.back() == '~' ? '_' : '~';

    // A file the user may not change stays as it is, as it would where read-only files cannot be
    // deleted.
    if (::access(source.c_str(), W_OK) != 0)
        return false;
    std::vector<std::uint8_t> input, output;
    struct stat st {};
    {
        const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return false;
        const bool ok = ::fstat(in, &st) == 0 && readWholeFile(in, input);
        ::close(in);
        if (!ok)
            return false;
    }
    if (!transformJpegBytes(input, transform, output))
        return false;
    // The Exif block follows the turn: sizes, orientation and thumbnail.
    (void)refreshExifAfterTransform(output, transform);

    // Exclusive creation: an existing file of that name is never overwritten or followed.
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return false;
    bool ok = writeAll(out, output) && ::fchmod(out, st.st_mode & 07777) == 0 && ::fsync(out) == 0;
    ok = (::close(out) == 0) && ok;
    if (ok && std::rename(temp.c_str(), source.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}
