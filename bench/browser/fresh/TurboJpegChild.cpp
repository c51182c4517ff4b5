// The anchor of the thumbnail bench in a fresh program of its own: each file's Exif thumbnail read
// and decoded by TurboJPEG, from the start of main to the last thumbnail (the handle's set-up
// counted). Arguments: the folder, the number of names ("picture <i>.jpg"), and where the Exif
// thumbnail lies in each file and its length. Prints one line:
//   listing_ms=<ms> cpu_ms=<ms> decoded=<thumbnails>
// cpu_ms is the processor time of the same span.
#include <turbojpeg.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <time.h>

namespace {

// The processor time of the whole program so far, in milliseconds.
double cpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    const auto started = std::chrono::steady_clock::now();
    const double startedCpuMs = cpuMs();
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <folder> <names> <thumbnail offset> <thumbnail length>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const int names = std::atoi(argv[2]);
    const off_t offset = off_t(std::strtoll(argv[3], nullptr, 10));
    const std::size_t length = std::size_t(std::strtoull(argv[4], nullptr, 10));
    tjhandle tj = tjInitDecompress();
    std::vector<unsigned char> bytes(length);
    std::vector<unsigned char> out(160 * 120 * 4);
    int decoded = 0;
    for (int i = 0; i < names; ++i) {
        const std::string path = folder + "/picture " + std::to_string(i) + ".jpg";
        const int fd = ::open(path.c_str(), O_RDONLY);
        const bool read = fd >= 0 && ::pread(fd, bytes.data(), bytes.size(), offset) == ssize_t(bytes.size());
        if (fd >= 0)
            ::close(fd);
        int w = 0, h = 0, sub = 0, space = 0;
        if (!read || tjDecompressHeader3(tj, bytes.data(), bytes.size(), &w, &h, &sub, &space) != 0 || w != 160 ||
            h != 120 || tjDecompress2(tj, bytes.data(), bytes.size(), out.data(), w, 0, h, TJPF_BGRX, 0) != 0)
            break;
        ++decoded;
    }
    const auto end = std::chrono::steady_clock::now();
    const double cpu = cpuMs() - startedCpuMs;
    tjDestroy(tj);
    std::printf("listing_ms=%.3f cpu_ms=%.3f decoded=%d\n", std::chrono::duration<double, std::milli>(end - started).count(),
                cpu, decoded);
    return decoded == names ? 0 : 1;
}
