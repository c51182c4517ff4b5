// The built editor's start, from its launch until its main window takes requests, with a usage
// log of 3,000 stored counters beside the same start with none (the anchor): the counters are
// read while the main window is built, and must cost the start little.
// On an X server of the bench's own (Xvfb, no window manager): the editor from its launch until
// its main window is on the screen, drawn (`BM_EditorShown`), beside a plain Qt program showing a
// window of the same size (`BM_PlainQtWindowShown`, the anchor: within 1.5 times), and both again
// started in turns (`BM_EditorShownOverPlainInTurns`, the ratio of each pair); and started with
// a camera-like 24-megapixel JPEG until the picture is on the screen (`BM_EditorPictureShown`),
// beside TurboJPEG's decode of the same file (`BM_TurboJpegDecode`): within the plain window's
// time times 1.5 plus 1.2 times the decode.
#include <benchmark/benchmark.h>

#include "tests/support/BuildPaths.h"
#include "platform/win32/CopyData.h"
#include "platform/win32/RuntimeFolder.h"

#include <turbojpeg.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A private copy of the program folder (hard links where the file system allows), so that the
// editor keeps its settings and usage log there, and a private runtime folder for its block.
struct EditorFolder {
    fs::path root;
    fs::path bin;
    EditorFolder()
    {
        std::string templ = fs::path(pmtest::binPath()).parent_path().string() + "/pmstartbench-XXXXXX";
        if (!::mkdtemp(templ.data()))
            std::abort();
        root = templ;
        bin = root / "bin";
        std::error_code ec;
        fs::copy(pmtest::binPath(), bin, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
        if (ec) {
            fs::remove_all(bin);
            fs::copy(pmtest::binPath(), bin, fs::copy_options::recursive);
        }
        fs::create_directory(root / "run");
        fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
        ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    }
    ~EditorFolder() { fs::remove_all(root); }
};

// A usage log holding that many counters, and no settings file (a first start's own).
void prepare(const EditorFolder& folder, int counters)
{
    fs::remove(folder.bin / "PictoMender.ini");
    std::ofstream crm(folder.bin / "crm.ini", std::ios::trunc);
    crm << "[SESSIONS]\nStartSession=12:00:00 01.01.2026\n[SESSION]\nStartCount=1\n[Counters]\n";
    for (int i = 0; i < counters; ++i)
        crm << "LoadFileFormatEvent" << i << "=" << i + 1 << "\n";
}

// Whether a main window of the started editor takes requests.
bool windowListens()
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(pmwin32::runtimeFolder(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("window-", 0) == 0 && pmwin32::copyDataWindowListens(std::uint32_t(std::stoul(name.substr(7)))))
            return true;
    }
    return false;
}

void BM_EditorStart(benchmark::State& state)
{
    static EditorFolder folder;
    const std::string program = (folder.bin / "PictoMender").string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        prepare(folder, int(state.range(0)));
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        std::string path = program;
        char* argv[] = {path.data(), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("the editor could not be started");
            break;
        }
        bool up = false;
        while (!(up = windowListens())) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid || std::chrono::steady_clock::now() - started > std::chrono::seconds(60))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.PauseTiming();
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pmwin32::removeStaleCopyDataSockets();
        state.ResumeTiming();
        if (!up) {
            state.SkipWithError("the editor's main window never took requests");
            break;
        }
    }
}
BENCHMARK(BM_EditorStart)->Arg(0)->Arg(3000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- On an X server ------------------------------------------------------------------------

// An Xvfb of the bench's own, which says its display number once it takes clients, and a
// connection to it that hears of every top-level window mapped (no window manager reparents).
struct XDisplay {
    std::string name;
    pid_t pid = -1;
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    XDisplay()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24", "-br", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        std::string number;
        while (::poll(&p, 1, 20000) > 0) {
            char ch = 0;
            if (::read(fds[0], &ch, 1) != 1 || ch == '\n')
                break;
            number += ch;
        }
        ::close(fds[0]);
        if (number.empty())
            return;
        name = ":" + number;
        c = xcb_connect(name.c_str(), nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            c = nullptr;
            return;
        }
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }
    ~XDisplay()
    {
        if (c)
            xcb_disconnect(c);
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // Drops the news heard so far.
    void drain()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c))
            std::free(e);
    }
    // The first top-level window mapped from now that is at least minWidth wide; 0 at the time.
    xcb_window_t waitMapped(int minWidth, std::chrono::steady_clock::time_point until)
    {
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                xcb_window_t w = 0;
                if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY)
                    w = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
                std::free(e);
                if (w != 0) {
                    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
                    const bool wide = g && g->width >= minWidth;
                    std::free(g);
                    if (wide)
                        return w;
                }
            }
            if (std::chrono::steady_clock::now() > until)
                return 0;
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, 5);
        }
    }
    // The window's size.
    std::pair<int, int> sizeOf(xcb_window_t w)
    {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        const std::pair<int, int> size = g ? std::pair<int, int>(g->width, g->height) : std::pair<int, int>(0, 0);
        std::free(g);
        return size;
    }
    // Waits until the check passes on rows of the screen (sixteen rows through the area, one pixel
    // high each, 32 bits a pixel); false at the time.
    template <class Check>
    bool waitRows(int x, int y, int w, int h, Check check, std::chrono::steady_clock::time_point until)
    {
        for (;;) {
            bool passed = false;
            for (int i = 0; i < 16 && !passed; ++i) {
                const int row = y + (2 * i + 1) * h / 32;
                xcb_get_image_reply_t* r = xcb_get_image_reply(
                    c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(x), std::int16_t(row), std::uint16_t(w), 1, ~0u),
                    nullptr);
                if (r && xcb_get_image_data_length(r) >= 4 * w)
                    passed = check(reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(r)), w);
                std::free(r);
            }
            if (passed)
                return true;
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

XDisplay& display()
{
    static XDisplay d;
    return d;
}

// A program's environment on the bench's display.
std::vector<std::string> xEnvironment()
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.emplace_back(*e);
    env.push_back("DISPLAY=" + display().name);
    env.push_back("QT_QPA_PLATFORM=xcb");
    return env;
}

pid_t spawn(const std::vector<std::string>& args, std::vector<std::string> env)
{
    std::vector<std::string> a = args;
    std::vector<char*> argv, envp;
    for (std::string& s : a)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

void endProgram(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Whether at least a third of the row is not black: the window has drawn there.
bool drawnRow(const std::uint32_t* p, int w)
{
    int lit = 0;
    for (int i = 0; i < w; ++i)
        lit += (p[i] & 0xFFFFFFu) != 0;
    return lit * 3 >= w;
}

// The anchor program: a plain Qt program showing one window.
const std::string& plainWindowProgram()
{
    static const std::string path = pmtest::buildFolders().build + "/" PM_PLAIN_WINDOW;
    return path;
}

// The main window's size, learnt from the editor's first start on the display.
std::pair<int, int>& mainWindowSize()
{
    static std::pair<int, int> size{0, 0};
    return size;
}

// The picture of the picture rows: 6000 x 4000, a green tint under sensor-like noise, quality 90,
// 4:2:0, as a camera writes; its tint shows as a flat block once shrunk on the screen.
constexpr int kTintR = 40, kTintG = 170, kTintB = 90;
const std::string& cameraJpeg()
{
    static const std::string path = [] {
        const int w = 6000, h = 4000;
        std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
        std::minstd_rand random(7);
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            const int n = int(random() % 13) - 6;
            rgb[i] = (unsigned char)(kTintR + n);
            rgb[i + 1] = (unsigned char)(kTintG + n);
            rgb[i + 2] = (unsigned char)(kTintB - n);
        }
        tjhandle tj = tjInitCompress();
        unsigned char* out = nullptr;
        unsigned long size = 0;
        tjCompress2(tj, rgb.data(), w, w * 3, h, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
        std::string file = pmtest::buildFolders().build + "/pmstartbench-camera-" + std::to_string(::getpid()) + ".jpg";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(out), std::streamsize(size));
        tjFree(out);
        tjDestroy(tj);
        static std::string removeAtExit;
        removeAtExit = file;
        std::atexit([] { fs::remove(removeAtExit); });
        return file;
    }();
    return path;
}

// Starts the program and waits for its main window (at least minWidth wide) to be mapped and
// drawn, and, with tinted, for a block of the picture's tint on the screen. shownMs, when given,
// receives the time from the launch until then.
bool startShown(benchmark::State& state, const std::vector<std::string>& args, int minWidth, bool tinted,
                double* shownMs = nullptr)
{
    XDisplay& x = display();
    x.drain();
    const auto started = std::chrono::steady_clock::now();
    const auto until = started + std::chrono::seconds(60);
    const pid_t pid = spawn(args, xEnvironment());
    if (pid <= 0) {
        state.SkipWithError("the program could not be started");
        return false;
    }
    const xcb_window_t window = x.waitMapped(minWidth, until);
    bool shown = false;
    if (window != 0) {
        const auto [w, h] = x.sizeOf(window);
        if (mainWindowSize().first == 0 && args[0] != plainWindowProgram())
            mainWindowSize() = {w, h};
        shown = x.waitRows(0, 0, w, h, drawnRow, until);
        if (shown && tinted) {
            shown = x.waitRows(
                0, 0, w, h,
                [](const std::uint32_t* p, int n) {
                    int run = 0;
                    for (int i = 0; i < n; ++i) {
                        const int r = int(p[i] >> 16 & 0xFF), g = int(p[i] >> 8 & 0xFF), b = int(p[i] & 0xFF);
                        run = std::abs(r - kTintR) <= 16 && std::abs(g - kTintG) <= 16 && std::abs(b - kTintB) <= 16 ? run + 1 : 0;
                        if (run >= 40)
                            return true;
                    }
                    return false;
                },
                until);
        }
    }
    if (shownMs)
        *shownMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    state.PauseTiming();
    endProgram(pid);
    pmwin32::removeStaleCopyDataSockets();
    state.ResumeTiming();
    if (!shown)
        state.SkipWithError("the window (or the picture) never showed");
    return shown;
}

void editorShown(benchmark::State& state, bool withPicture)
{
    static EditorFolder folder;
    if (!display().c) {
        state.SkipWithError("no Xvfb");
        return;
    }
    std::vector<std::string> args = {(folder.bin / "PictoMender").string()};
    if (withPicture)
        args.push_back(cameraJpeg());
    for (auto _ : state) {
        state.PauseTiming();
        prepare(folder, 0);
        state.ResumeTiming();
        if (!startShown(state, args, 800, withPicture))
            break;
    }
}

void BM_EditorShown(benchmark::State& state)
{
    editorShown(state, false);
}
BENCHMARK(BM_EditorShown)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: a plain Qt program showing one window of the editor's main window's size.
void BM_PlainQtWindowShown(benchmark::State& state)
{
    if (!display().c || mainWindowSize().first == 0) {
        state.SkipWithError("no Xvfb, or the editor's window size is not known");
        return;
    }
    const auto [w, h] = mainWindowSize();
    state.counters["width"] = w;
    state.counters["height"] = h;
    for (auto _ : state)
        if (!startShown(state, {plainWindowProgram(), std::to_string(w), std::to_string(h)}, std::min(w, 800), false))
            break;
}
BENCHMARK(BM_PlainQtWindowShown)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The two rows above, started in turns: the editor, then the plain program with a window of the
// same size, and so on. The machine's state drifts between rows run one after the other; in turns
// both meet the same. Its time is the editor's; its counters the medians of both and of the
// ratio of each pair (the bound: 1.5).
void BM_EditorShownOverPlainInTurns(benchmark::State& state)
{
    static EditorFolder folder;
    if (!display().c) {
        state.SkipWithError("no Xvfb");
        return;
    }
    const std::vector<std::string> editor = {(folder.bin / "PictoMender").string()};
    std::vector<double> editorMs, plainMs, ratios;
    for (auto _ : state) {
        state.PauseTiming();
        prepare(folder, 0);
        state.ResumeTiming();
        double e = 0, p = 0;
        if (!startShown(state, editor, 800, false, &e))
            break;
        const auto [w, h] = mainWindowSize();
        if (!startShown(state, {plainWindowProgram(), std::to_string(w), std::to_string(h)}, std::min(w, 800), false,
                        &p))
            break;
        state.SetIterationTime(e / 1000.0);
        editorMs.push_back(e);
        plainMs.push_back(p);
        ratios.push_back(e / p);
    }
    state.counters["editor_ms"] = median(editorMs);
    state.counters["plain_ms"] = median(plainMs);
    state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_EditorShownOverPlainInTurns)->Iterations(9)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_EditorPictureShown(benchmark::State& state)
{
    editorShown(state, true);
}
BENCHMARK(BM_EditorPictureShown)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor of the picture row: TurboJPEG's decode of the same file, read from the disk.
void BM_TurboJpegDecode(benchmark::State& state)
{
    const std::string& path = cameraJpeg();
    tjhandle tj = tjInitDecompress();
    std::vector<unsigned char> out;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        int w = 0, h = 0, sub = 0, space = 0;
        if (tjDecompressHeader3(tj, data, bytes.size(), &w, &h, &sub, &space) != 0) {
            state.SkipWithError("no header");
            break;
        }
        out.resize(std::size_t(w) * h * 4);
        if (tjDecompress2(tj, data, bytes.size(), out.data(), w, 0, h, TJPF_BGRX, 0) != 0) {
            state.SkipWithError("no decode");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    tjDestroy(tj);
}
BENCHMARK(BM_TurboJpegDecode)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
