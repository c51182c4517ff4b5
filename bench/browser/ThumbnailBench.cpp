// The browser's thumbnail work as a user waits for it: a folder of 1,000 names of one 24-megapixel
// JPEG that carries a 160 x 120 Exif thumbnail made by our own writer, listed for the first time in
// a fresh program (the helper beside this one lists it in the thumbnail view and runs the idle ticks
// to the last thumbnail), beside a fresh program decoding the same 1,000 Exif thumbnails with
// TurboJPEG. Both measure from just before their work begins (the process's own start left out on
// both sides) to the last thumbnail, with the files in the page cache. A 1 ms probe timer in the
// listing reports the longest time the event loop went without serving it.
#include "imageio/exif/ExifUpkeep.h"
#include "tests/support/BuildPaths.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kNames = 1000;
constexpr int kWidth = 5664, kHeight = 4248; // 24 megapixels, 4:3, so the thumbnail is 160 x 120

struct Fixture {
    std::string folder;
    // Where the Exif thumbnail lies in the file, and its length.
    std::size_t thumbOffset = 0, thumbLength = 0;
};

void put16(std::vector<std::uint8_t>& b, std::uint16_t v) { b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8)); }
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) { put16(b, std::uint16_t(v)), put16(b, std::uint16_t(v >> 16)); }

// The picture, its Exif block with a thumbnail our writer regenerates from the pixels, and the
// folder of hard links to it; made once, removed at exit.
const Fixture& fixture()
{
    static const Fixture made = [] {
        Fixture f;
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-thumbs-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        f.folder = pattern;
        std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels[std::size_t(y) * kWidth + x] =
                    0xFF000000u | std::uint32_t(x * 255 / kWidth) << 16 | std::uint32_t(y * 255 / kHeight) << 8 | ((x ^ y) & 0xFF);
        const std::vector<std::uint8_t> jpeg = encodeJpegToMemory(pixels.data(), kWidth, kHeight, 85);
        const std::vector<std::uint32_t> tiny(16 * 12, 0xFF808080u);
        const std::vector<std::uint8_t> placeholder = encodeJpegToMemory(tiny.data(), 16, 12, 75);
        if (jpeg.size() < 4 || placeholder.empty())
            std::abort();

        // Little-endian TIFF: IFD0 with the orientation, IFD1 pointing at a placeholder thumbnail
        // that the writer then replaces by one sampled from the picture.
        std::vector<std::uint8_t> tiff = {'I', 'I', 0x2A, 0};
        put32(tiff, 8);
        put16(tiff, 1);
        put16(tiff, 0x0112), put16(tiff, 3), put32(tiff, 1), put32(tiff, 1);
        put32(tiff, 26);
        put16(tiff, 2);
        put16(tiff, 513), put16(tiff, 4), put32(tiff, 1), put32(tiff, 56);
        put16(tiff, 514), put16(tiff, 4), put32(tiff, 1), put32(tiff, std::uint32_t(placeholder.size()));
        put32(tiff, 0);
        tiff.insert(tiff.end(), placeholder.begin(), placeholder.end());
        const std::size_t segLen = 8 + tiff.size();
        auto* seg = static_cast<std::uint8_t*>(std::malloc(segLen));
        seg[0] = std::uint8_t(segLen >> 8), seg[1] = std::uint8_t(segLen);
        std::memcpy(seg + 2, "Exif\0\0", 6);
        std::memcpy(seg + 8, tiff.data(), tiff.size());
        f.thumbLength = std::size_t(updateExifSegment(&seg, pixels.data(), kWidth, kHeight, 0, true));
        if (f.thumbLength == 0)
            std::abort();
        const std::size_t newLen = std::size_t(seg[0]) << 8 | seg[1];
        // SOI, the APP1 marker, then the segment; the thumbnail ends it.
        f.thumbOffset = 2 + 2 + newLen - f.thumbLength;

        const std::string first = f.folder + "/picture 0.jpg";
        {
            std::ofstream out(first, std::ios::binary);
            out.write(reinterpret_cast<const char*>(jpeg.data()), 2);
            out.put(char(0xFF)).put(char(0xE1));
            out.write(reinterpret_cast<const char*>(seg), std::streamsize(newLen));
            out.write(reinterpret_cast<const char*>(jpeg.data()) + 2, std::streamsize(jpeg.size() - 2));
        }
        std::free(seg);
        for (int i = 1; i < kNames; ++i)
            std::filesystem::create_hard_link(first, f.folder + "/picture " + std::to_string(i) + ".jpg");
        // Made whole before the handler is registered, so it outlives the handler.
        static std::string removeAtExit;
        removeAtExit = f.folder;
        std::atexit([] { std::filesystem::remove_all(removeAtExit); });
        return f;
    }();
    return made;
}

// Makes the fixture and brings it into the page cache: every name looked up and the file read
// once (the names are links to one file), so that both sides read from memory.
const Fixture& warmFixture()
{
    const Fixture& f = fixture();
    static const bool read = [&f] {
        std::vector<char> buffer(1 << 20);
        std::ifstream in(f.folder + "/picture 0.jpg", std::ios::binary);
        while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0) {
        }
        struct stat st;
        for (int i = 0; i < kNames; ++i)
            if (::stat((f.folder + "/picture " + std::to_string(i) + ".jpg").c_str(), &st) != 0)
                return false;
        return true;
    }();
    if (!read)
        std::abort();
    return f;
}

// What one child said on its line: "key=value" pairs.
struct ChildAnswer {
    bool ok = false;
    std::map<std::string, double> values;
    double operator[](const std::string& key) const
    {
        const auto it = values.find(key);
        return it == values.end() ? -1 : it->second;
    }
};

// Starts a helper program built beside this one with the arguments, waits for it and reads its
// first line of output.
ChildAnswer runChild(const char* program, std::vector<std::string> args)
{
    ChildAnswer answer;
    args.insert(args.begin(), pmtest::buildFolders().build + "/" + program);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0)
        return answer;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[512];
    for (ssize_t n; started && (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            out.append(buffer, std::size_t(n));
        else if (errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    if (!started || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return answer;
    std::istringstream line(out.substr(0, out.find('\n')));
    for (std::string pair; line >> pair;) {
        const std::size_t eq = pair.find('=');
        if (eq != std::string::npos)
            answer.values[pair.substr(0, eq)] = std::strtod(pair.c_str() + eq + 1, nullptr);
    }
    answer.ok = answer["listing_ms"] >= 0;
    return answer;
}

// A fresh program listing the folder as the browser does, to its last thumbnail.
ChildAnswer freshListing()
{
    ChildAnswer a = runChild(PM_LISTING_CHILD, {warmFixture().folder});
    a.ok = a.ok && a["listed"] == kNames && a["thumbnails"] == kNames;
    return a;
}

// A fresh program decoding the same Exif thumbnails with TurboJPEG.
ChildAnswer freshTurboJpeg()
{
    const Fixture& f = warmFixture();
    ChildAnswer a = runChild(PM_TURBOJPEG_CHILD, {f.folder, std::to_string(kNames), std::to_string(f.thumbOffset),
                                                  std::to_string(f.thumbLength)});
    a.ok = a.ok && a["decoded"] == kNames;
    return a;
}

// Each program started once untimed, so that its own pages and libraries are in memory as well.
void warmPrograms()
{
    static const bool warmed = [] {
        freshListing();
        freshTurboJpeg();
        return true;
    }();
    (void)warmed;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double largest(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

// A row of fresh programs of one side: each iteration's time is what the child measured.
void freshRow(benchmark::State& state, ChildAnswer (*run)(), bool stalls)
{
    warmPrograms();
    std::vector<double> times, cpuTimes, worstStalls;
    for (auto _ : state) {
        const ChildAnswer a = run();
        if (!a.ok) {
            state.SkipWithError("the program failed, or not every picture was listed with its thumbnail");
            break;
        }
        state.SetIterationTime(a["listing_ms"] / 1000.0);
        times.push_back(a["listing_ms"]);
        cpuTimes.push_back(a["cpu_ms"]);
        if (stalls)
            worstStalls.push_back(a["worst_stall_ms"]);
    }
    state.counters["median_ms"] = median(times);
    state.counters["cpu_ms"] = median(cpuTimes);
    if (stalls)
        state.counters["worst_stall_ms"] = largest(worstStalls);
    state.SetItemsProcessed(state.iterations() * kNames);
}

constexpr int kFreshRuns = 9;

void BM_BrowserThumbnails(benchmark::State& state)
{
    freshRow(state, freshListing, true);
}
BENCHMARK(BM_BrowserThumbnails)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kFreshRuns);

// The anchor: each file's Exif thumbnail read and decoded by TurboJPEG, in a fresh program too.
void BM_TurboJpegExifThumbnails(benchmark::State& state)
{
    freshRow(state, freshTurboJpeg, false);
}
BENCHMARK(BM_TurboJpegExifThumbnails)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kFreshRuns);

// Both sides started in turns, the first of each pair changing every time, so that both meet the
// same state of the machine. Its time is the browser's; its counters the medians of both sides
// and of the ratio of each pair (the bound: 1.5), the same for the processor time the programs
// spent (which other work on a busy machine disturbs less), and the browser's worst stall.
void BM_BrowserOverTurboJpegInTurns(benchmark::State& state)
{
    warmPrograms();
    std::vector<double> browserMs, turboMs, ratios, browserCpuMs, turboCpuMs, cpuRatios, worstStalls;
    bool browserFirst = true;
    for (auto _ : state) {
        ChildAnswer b, t;
        if (browserFirst) {
            b = freshListing();
            t = freshTurboJpeg();
        } else {
            t = freshTurboJpeg();
            b = freshListing();
        }
        browserFirst = !browserFirst;
        if (!b.ok || !t.ok || t["listing_ms"] <= 0) {
            state.SkipWithError("a program failed, or not every picture was listed with its thumbnail");
            break;
        }
        state.SetIterationTime(b["listing_ms"] / 1000.0);
        browserMs.push_back(b["listing_ms"]);
        turboMs.push_back(t["listing_ms"]);
        ratios.push_back(b["listing_ms"] / t["listing_ms"]);
        browserCpuMs.push_back(b["cpu_ms"]);
        turboCpuMs.push_back(t["cpu_ms"]);
        cpuRatios.push_back(b["cpu_ms"] / std::max(t["cpu_ms"], 1e-3));
        worstStalls.push_back(b["worst_stall_ms"]);
    }
    state.counters["browser_ms"] = median(browserMs);
    state.counters["turbojpeg_ms"] = median(turboMs);
    state.counters["ratio"] = median(ratios);
    state.counters["browser_cpu_ms"] = median(browserCpuMs);
    state.counters["turbojpeg_cpu_ms"] = median(turboCpuMs);
    state.counters["cpu_ratio"] = median(cpuRatios);
    state.counters["worst_stall_ms"] = largest(worstStalls);
}
BENCHMARK(BM_BrowserOverTurboJpegInTurns)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2 * kFreshRuns + 1);

} // namespace
