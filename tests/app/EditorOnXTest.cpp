// The editor end to end on a real X server: started with a picture, it shows the picture's four
// quadrants on the screen, Ctrl+S with a kept "Make copy" writes the "_pm" copy beside it, its
// modal dialogs (Ctrl+N, Ctrl+O) show on the screen as they draw themselves, centred on the main
// window, and Alt+F opens the File menu, from which the pointer slides to the Edit menu. Exit
// during a text edit asks to save and keeps the text. The main window is on the screen before a
// picture given on the command line has opened.
#include "tests/support/BuildPaths.h"
#include "canvas/clipboard/Clipboard.h"
#include "imageio/loaders/GImageFormat.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GSharedMemory.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "tests/support/TestInChild.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbChild.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A program run for the test; killed and reaped when the object goes.
class Process {
public:
    // With outFile, the program's standard output goes to that file; with errFile, its standard
    // error to that one.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
            const std::string& outFile = {}, const std::string& errFile = {})
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            bool replaced = false;
            for (const std::string& x : extraEnv)
                if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0)
                    replaced = true;
            if (!replaced)
                env.push_back(entry);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> args, envp;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!outFile.empty())
            posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (!errFile.empty())
            posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() { stop(SIGKILL); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The exit status once it ended by itself; 128 + the signal when one ended it; -1 before.
    int exitStatus() const { return exitStatus_; }
    bool running()
    {
        if (pid_ <= 0)
            return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            pid_ = -1;
            return false;
        }
        return true;
    }
    // Waits up to the seconds for the end; true when it ended.
    bool waitExit(int seconds)
    {
        const auto until = Clock::now() + std::chrono::seconds(seconds);
        while (running() && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !running();
    }
    // Sends the signal and waits up to ten seconds for the end.
    bool stop(int signal)
    {
        if (pid_ <= 0)
            return true;
        ::kill(pid_, signal);
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return false;
    }

private:
    pid_t pid_ = -1;
    int exitStatus_ = -1;
};

int run(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& outFile = {})
{
    Process p(argv, env, outFile);
    if (!p.started())
        return -1;
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (p.running() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return p.running() ? -1 : 0;
}

// Waits, polling, until the condition holds or the time is up.
template <class F>
bool waitFor(F condition, int seconds)
{
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < until) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

struct Rgb {
    int r, g, b;
};

constexpr Rgb kQuadrants[4] = {{220, 30, 30}, {30, 200, 40}, {40, 60, 210}, {230, 210, 40}};

// A JPEG of w x h pixels, each the colour the function gives it.
template <class ColourAt>
std::string jpegOf(int w, int h, ColourAt colourAt)
{
    std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = colourAt(x, y);
            unsigned char* p = &rgb[(std::size_t(y) * w + x) * 3];
            p[0] = (unsigned char)c.r;
            p[1] = (unsigned char)c.g;
            p[2] = (unsigned char)c.b;
        }
    tjhandle h0 = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(h0, rgb.data(), w, w * 3, h, TJPF_RGB, &out, &size, TJSAMP_444, 95, 0);
    std::string bytes(reinterpret_cast<char*>(out), size);
    tjFree(out);
    tjDestroy(h0);
    return bytes;
}

// 640 x 480, the four quadrants in the colours above.
std::string quadrantJpeg()
{
    return jpegOf(640, 480, [](int x, int y) { return kQuadrants[(y >= 240) * 2 + (x >= 320)]; });
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// A JPEG file's pixels; empty when it cannot be read.
Image decodeJpeg(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Image img;
    tjhandle h = tjInitDecompress();
    int sub = 0, cs = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (tjDecompressHeader3(h, data, (unsigned long)bytes.size(), &img.width, &img.height, &sub, &cs) == 0) {
        img.rgb.resize(std::size_t(img.width) * img.height * 3);
        if (tjDecompress2(h, data, (unsigned long)bytes.size(), img.rgb.data(), img.width, 0, img.height, TJPF_RGB, 0) != 0)
            img = Image();
    }
    tjDestroy(h);
    return img;
}

// The next header token of a PPM, past blanks and "#" comment lines.
std::string ppmToken(std::istream& in)
{
    std::string token;
    while (in >> token && token[0] == '#') {
        std::string rest;
        std::getline(in, rest);
    }
    return token;
}

// A binary PPM ("P6", maximum 255).
Image readPpm(const std::string& path)
{
    Image img;
    std::ifstream in(path, std::ios::binary);
    if (ppmToken(in) != "P6")
        return Image();
    img.width = std::atoi(ppmToken(in).c_str());
    img.height = std::atoi(ppmToken(in).c_str());
    if (ppmToken(in) != "255" || img.width <= 0 || img.height <= 0)
        return Image();
    in.get();
    img.rgb.resize(std::size_t(img.width) * img.height * 3);
    if (!in.read(reinterpret_cast<char*>(img.rgb.data()), std::streamsize(img.rgb.size())))
        return Image();
    return img;
}

// The top left corner of the first block (in rows from the top) of size x size pixels, each
// within tolerance of c; x -1 when there is none.
std::pair<int, int> blockAt(const Image& img, const Rgb& c, int size, int tolerance)
{
    if (img.width < size || img.height < size)
        return {-1, -1};
    const int w = img.width, h = img.height;
    std::vector<int> sum(std::size_t(w + 1) * (h + 1), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &img.rgb[(std::size_t(y) * w + x) * 3];
            const int inside = std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance &&
                               std::abs(p[2] - c.b) <= tolerance;
            sum[std::size_t(y + 1) * (w + 1) + x + 1] = inside + sum[std::size_t(y) * (w + 1) + x + 1] +
                                                      sum[std::size_t(y + 1) * (w + 1) + x] -
                                                      sum[std::size_t(y) * (w + 1) + x];
        }
    for (int y = 0; y + size <= h; ++y)
        for (int x = 0; x + size <= w; ++x) {
            const int s = sum[std::size_t(y + size) * (w + 1) + x + size] - sum[std::size_t(y) * (w + 1) + x + size] -
                          sum[std::size_t(y + size) * (w + 1) + x] + sum[std::size_t(y) * (w + 1) + x];
            if (s == size * size)
                return {x, y};
        }
    return {-1, -1};
}

// Whether the image holds a block of at least size x size pixels, each within tolerance of c.
bool hasBlock(const Image& img, const Rgb& c, int size, int tolerance)
{
    return blockAt(img, c, size, tolerance).first >= 0;
}

// The screen of the display (or, given its id, one window as it drew itself) as an image,
// through xwd and GraphicsMagick.
Image grabScreen(const std::string& display, const std::string& folder, const std::string& window = {})
{
    const std::string xwd = folder + "/screen.xwd", ppm = folder + "/screen.ppm";
    std::vector<std::string> args = {"xwd", "-silent", "-display", display, "-out", xwd};
    if (window.empty())
        args.push_back("-root");
    else
        args.insert(args.end(), {"-id", window});
    if (run(args, {}) != 0)
        return Image();
    if (run({"gm", "convert", xwd, "-depth", "8", "ppm:" + ppm}, {}) != 0)
        return Image();
    return readPpm(ppm);
}

// What a program wrote on its standard output; empty when it did not end in time.
std::string outputOf(const std::vector<std::string>& argv, const std::string& display, const std::string& folder)
{
    const std::string out = folder + "/output.txt";
    if (run(argv, {"DISPLAY=" + display}, out) != 0)
        return {};
    return pmtest::ScratchDir::read(out);
}

// The ids of the editor's visible windows, as xdotool lists them (every one carries a title; the
// pattern keeps out the root window, which an empty one would match).
std::vector<std::string> visibleWindows(pid_t editor, const std::string& display, const std::string& folder)
{
    std::istringstream lines(
        outputOf({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(editor), "--name", "."}, display, folder));
    std::vector<std::string> ids;
    for (std::string id; std::getline(lines, id);)
        if (!id.empty())
            ids.push_back(id);
    return ids;
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// A window's place on the screen (xdotool's shell form: X=, Y=, WIDTH=, HEIGHT=).
Geometry geometryOf(const std::string& window, const std::string& display, const std::string& folder)
{
    std::istringstream lines(outputOf({"xdotool", "getwindowgeometry", "--shell", window}, display, folder));
    Geometry g;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X")
            g.x = value;
        else if (key == "Y")
            g.y = value;
        else if (key == "WIDTH")
            g.width = value;
        else if (key == "HEIGHT")
            g.height = value;
    }
    return g;
}

// The editor's main window: the widest of its visible windows. (The title is no help: older
// xdotool matches only the legacy name property, which Qt may leave empty. Without --all, xdotool
// lists the windows that meet any one of the conditions, those of other programs too.)
std::string mainWindowOf(pid_t editor, const std::string& display, const std::string& folder)
{
    std::istringstream lines(outputOf(
        {"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(editor), "--class", "PictoMender"}, display, folder));
    std::string widest;
    int width = 0;
    for (std::string id; std::getline(lines, id);) {
        if (id.empty())
            continue;
        const int w = geometryOf(id, display, folder).width;
        if (w > width) {
            width = w;
            widest = id;
        }
    }
    return width >= 800 ? widest : std::string();
}

// The share of the window's pixels that the screen shows within 8 levels of what the window
// drew; 0 when the window drew mostly black (not drawn yet) or lies off the screen.
double shownShare(const Image& screen, const Image& own, const Geometry& at)
{
    if (own.width != at.width || own.height != at.height || own.rgb.empty())
        return 0;
    long same = 0, dark = 0, all = 0;
    for (int y = 0; y < own.height; ++y)
        for (int x = 0; x < own.width; ++x) {
            const int sx = at.x + x, sy = at.y + y;
            if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height)
                continue;
            const unsigned char* o = &own.rgb[(std::size_t(y) * own.width + x) * 3];
            const unsigned char* s = &screen.rgb[(std::size_t(sy) * screen.width + sx) * 3];
            ++all;
            dark += o[0] < 16 && o[1] < 16 && o[2] < 16;
            same += std::abs(o[0] - s[0]) <= 8 && std::abs(o[1] - s[1]) <= 8 && std::abs(o[2] - s[2]) <= 8;
        }
    if (all == 0 || dark * 2 > all)
        return 0;
    return double(same) / double(all);
}

// Opens a modal dialog with the keys, waits for it and checks that the screen shows it as it drew
// itself and that it stands centred on the main window; then Escape closes it.
void checkDialog(const char* keys, pid_t editor, const std::string& mainWindow, const std::string& display,
                 const std::string& folder)
{
    SCOPED_TRACE(keys);
    ASSERT_EQ(run({"xdotool", "windowfocus", "--sync", mainWindow, "key", keys}, {"DISPLAY=" + display}), 0);
    std::string dialog;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const std::string& id : visibleWindows(editor, display, folder))
                if (id != mainWindow)
                    dialog = id;
            return !dialog.empty();
        },
        20))
        << "no dialog window appeared";
    const Geometry at = geometryOf(dialog, display, folder);
    double share = 0;
    // The window is mapped before it has drawn: it gets a few moments to draw.
    waitFor(
        [&] {
            const Image own = grabScreen(display, folder, dialog);
            share = shownShare(grabScreen(display, folder), own, at);
            return share >= 0.97;
        },
        10);
    EXPECT_GE(share, 0.97) << "the screen shows only this share of the dialog " << dialog << " at " << at.x << ","
                           << at.y << " " << at.width << " x " << at.height;

    // Centred on the main window, inside the screen (no window manager: no panels).
    const Geometry main = geometryOf(mainWindow, display, folder);
    const Image screen = grabScreen(display, folder);
    const int left = std::clamp(main.x + (main.width - at.width) / 2, 0, std::max(0, screen.width - at.width));
    const int top = std::clamp(main.y + (main.height - at.height) / 2, 0, std::max(0, screen.height - at.height));
    EXPECT_NEAR(at.x, left, 1);
    EXPECT_NEAR(at.y, top, 1);

    run({"xdotool", "key", "Escape"}, {"DISPLAY=" + display});
    EXPECT_TRUE(waitFor([&] { return visibleWindows(editor, display, folder).size() == 1; }, 20))
        << "Escape did not close the dialog";
}


// A private copy of the program folder (the settings file lives beside the program) with those
// settings. A maker's name of its own gives the editor a single-instance block of its own, so that
// it neither receives nor hands over the arguments of other editors started meanwhile. Empty when
// the copy could not be made.
fs::path editorFolder(const pmtest::ScratchDir& dir, const std::string& name, const std::string& maker,
                      const std::string& settings)
{
    const fs::path bin = fs::path(dir.path()) / name;
    std::error_code ec;
    // Only the editor's own folder is copied: a test program run away from its build tree would
    // otherwise take whatever folder stands at that place (a whole system folder) for it.
    if (!fs::is_regular_file(fs::path(pmtest::binPath()) / "PictoMender", ec))
        return {};
    fs::copy(pmtest::binPath(), bin, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (ec) {
        fs::remove_all(bin);
        fs::copy(pmtest::binPath(), bin, fs::copy_options::recursive, ec);
        if (ec)
            return {};
    }
    fs::remove(bin / "PictoMender.ini");
    std::ofstream(bin / "PictoMender.ini") << settings;
    std::ifstream in(fs::path(pmtest::binPath()) / "strings.txt");
    std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = table.find("\n50286\t");
    if (at == std::string::npos)
        return {};
    table.replace(at + 7, table.find('\n', at + 1) - (at + 7), maker);
    fs::remove(bin / "strings.txt");
    std::ofstream(bin / "strings.txt") << table;
    return bin;
}

// The environment of an editor on the display, with a runtime folder of its own (of that name in
// the scratch folder) when one is named. The X keyboard library copies key names with
// strndup from buffers that end at the bound, not at a terminator; strict string checks would stop
// the editor inside that library. What the sanitizers find goes to files of its own
// ("sanitizer.<pid>" in the folder), which must stay empty.
std::vector<std::string> editorEnv(const std::string& display, const pmtest::ScratchDir& dir,
                                   const char* runtimeFolder = nullptr)
{
    std::vector<std::string> env = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", pmtest::noSessionBus()};
    if (runtimeFolder) {
        const fs::path runtime = fs::path(dir.path()) / runtimeFolder;
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    }
    const std::string sanitizerLog = ":log_path=" + dir.file("sanitizer");
    const char* asan = std::getenv("ASAN_OPTIONS");
    const char* ubsan = std::getenv("UBSAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":strict_string_checks=0" + sanitizerLog);
    env.push_back(std::string("UBSAN_OPTIONS=") + (ubsan ? ubsan : "") + sanitizerLog);
    return env;
}

// What the sanitizers wrote about the editors of the folder.
std::string sanitizerReports(const pmtest::ScratchDir& dir)
{
    std::string output;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind("sanitizer", 0) == 0)
            output += pmtest::ScratchDir::read(entry.path().string());
    return output;
}

// An X server of the test's own, on a display it chose and reported once it took clients.
struct XServer {
    explicit XServer(const char* screen = "1280x1024x24") : server(screen), display(server.display()) {}
    bool ready() const { return !display.empty(); }
    void stop() { server.stop(); }
    pmtest::Xvfb server;
    std::string display;
};

constexpr const char* kLayerMime = "application/x-pictomender-layer-1.0";

// Reads the display's clipboard as a plain Qt program does, in a child run of this program: the
// layer block and the image as PNG into files of the folder. The names of what was offered.
std::string readClipboard(const std::string& display, const pmtest::ScratchDir& dir)
{
    fs::remove(dir.file("layer.bin"));
    fs::remove(dir.file("image.png"));
    // Strict string checks stop in the X keyboard library (see editorEnv).
    const char* asan = std::getenv("ASAN_OPTIONS");
    const pmtest::ChildRun child = pmtest::runTestInChild(
        "EditorOnX.DISABLED_ReadsTheClipboardLikeAPlainQtProgram",
        {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display, pmtest::noSessionBus(), "PM_CLIPBOARD_OUT=" + dir.path(),
         std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":strict_string_checks=0"});
    return child.passed() ? pmtest::ScratchDir::read(dir.file("formats.txt")) : "(the reader failed: " + child.output + ")";
}

// 320 x 240 teal with an 80 x 60 object at (120, 90): opaque magenta whose right half has alpha 0
// (white in the bitmap other programs read) and whose bottom rows alpha 128; transparency 40 and
// blend mode 5. Saved in the program's own layered format.
constexpr Rgb kTeal{30, 160, 160};
bool writeLayeredPicture(const std::string& path)
{
    PM::Picture picture(GSize(320, 240));
    picture.background()->pixMap(false)->fill(0xFF000000u | kTeal.r << 16 | kTeal.g << 8 | kTeal.b);
    std::vector<std::uint32_t> pixels(80 * 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            pixels[std::size_t(y) * 80 + x] = x >= 40 ? 0x00FF00FFu : y >= 50 ? 0x80FF00FFu : 0xFFFF00FFu;
    PM::Object* object = Clipboard::createObject(&picture, pixels.data(), 80, 60, true);
    if (!object)
        return false;
    object->setTransparency(40);
    object->setMixOp(5);
    object->setPosition(GPoint(120, 90), true);
    if (!picture.insertLayer(object, 1)) {
        delete object;
        return false;
    }
    LoaderSrv loader;
    return loader.save(GString(path.c_str()), picture, GFormat::PVI, nullptr) == kLoadDone;
}

// The first screen pixel (in rows from the top) of the colour: where a picture of that
// background starts; x -1 when the colour is not there.
std::pair<int, int> firstPixelOf(const Image& img, const Rgb& c, int tolerance = 0)
{
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const unsigned char* p = &img.rgb[(std::size_t(y) * img.width + x) * 3];
            if (std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance &&
                std::abs(p[2] - c.b) <= tolerance)
                return {x, y};
        }
    return {-1, -1};
}

// What the source of a drag logged (Qt's drag-and-drop log on its standard error): whether the drag
// started, how many positions it sent to targets and whether the last one sent has been answered.
struct DragLog {
    bool started = false;
    int positions = 0;
    bool answered = false;
};

DragLog dragLogOf(const std::string& path)
{
    std::istringstream lines(pmtest::ScratchDir::read(path));
    DragLog log;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("starting drag") != std::string::npos) {
            log.started = true;
        } else if (line.find("sending XdndPosition") != std::string::npos) {
            ++log.positions;
            log.answered = false;
        } else if (line.find("received XdndStatus") != std::string::npos) {
            log.answered = true;
        }
    }
    return log;
}

std::int32_t blockInt(const std::string& block, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | std::uint8_t(block[at + std::size_t(i)]);
    return std::int32_t(v);
}

} // namespace

TEST(EditorOnX, ShowsThePictureSavesItsCopyWithCtrlSAndShowsItsDialogsCentred)
{
    const std::string program = pmtest::binPath("/PictoMender");
    ASSERT_TRUE(fs::exists(program)) << program;
    pmtest::ScratchDir dir;
    const std::string maker = "EndToEnd" + std::to_string(getpid());
    const fs::path bin = editorFolder(dir, "bin", maker, "[MessageDlgResult]\n1=4\n");
    ASSERT_FALSE(bin.empty());
    const std::string picture = dir.write("quad.jpg", quadrantJpeg());

    XServer x;
    ASSERT_TRUE(x.ready());
    const std::string display = x.display;
    const std::vector<std::string> env = editorEnv(display, dir);
    Process editor({(bin / "PictoMender").string(), picture}, env);
    ASSERT_TRUE(editor.started());

    bool shown = waitFor(
        [&] {
            const Image screen = grabScreen(display, dir.path());
            for (const Rgb& c : kQuadrants)
                if (!hasBlock(screen, c, 200, 8))
                    return false;
            return true;
        },
        30);
    const Image last = grabScreen(display, dir.path());
    ASSERT_TRUE(shown) << "the four quadrants never showed as blocks of 200 x 200; the screen is " << last.width
                       << " x " << last.height << ", its pixel (200, 200) "
                       << (last.rgb.empty() ? std::string("-")
                                            : std::to_string(last.rgb[(200 * std::size_t(last.width) + 200) * 3]) + "," +
                                                  std::to_string(last.rgb[(200 * std::size_t(last.width) + 200) * 3 + 1]));

    // The main window carries the product title; Ctrl+S goes to it with the focus.
    ASSERT_EQ(run({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(editor.pid()), "--name",
                   "Mender", "windowfocus", "--sync", "key", "ctrl+s"},
                  {"DISPLAY=" + display}),
              0);
    const std::string copy = dir.file("quad_pm.jpg");
    ASSERT_TRUE(waitFor([&] { return fs::exists(copy) && fs::file_size(copy) > 0; }, 20));
    // The file is written under a temporary name and renamed; once there it is whole.
    const Image original = decodeJpeg(picture), saved = decodeJpeg(copy);
    ASSERT_EQ(original.width, 640);
    EXPECT_EQ(saved.width, 640);
    EXPECT_EQ(saved.height, 480);
    ASSERT_EQ(saved.rgb.size(), original.rgb.size());
    double diff = 0;
    for (std::size_t i = 0; i < saved.rgb.size(); ++i)
        diff += std::abs(int(saved.rgb[i]) - int(original.rgb[i]));
    EXPECT_LE(diff / double(saved.rgb.size()), 3.0);

    // The new-picture dialog and the open dialog: each shows as it drew itself, centred.
    const std::vector<std::string> windows = visibleWindows(editor.pid(), display, dir.path());
    ASSERT_EQ(windows.size(), 1u);
    checkDialog("ctrl+n", editor.pid(), windows.front(), display, dir.path());
    checkDialog("ctrl+o", editor.pid(), windows.front(), display, dir.path());

    // Alt+F opens the File menu; the real pointer sliding along the menu bar to "Edit" (right of
    // "File") opens the Edit menu in its place; Escape closes it.
    {
        const std::string mainWindow = windows.front();
        const auto menuX = [&] {
            for (const std::string& id : visibleWindows(editor.pid(), display, dir.path()))
                if (id != mainWindow)
                    return geometryOf(id, display, dir.path()).x;
            return -1;
        };
        ASSERT_EQ(run({"xdotool", "windowfocus", "--sync", mainWindow, "key", "alt+f"}, {"DISPLAY=" + display}), 0);
        int fileX = -1;
        ASSERT_TRUE(waitFor([&] { return (fileX = menuX()) >= 0; }, 20)) << "Alt+F opened no menu";
        run({"xdotool", "mousemove", "--window", mainWindow, "19", "37", "mousemove", "--window", mainWindow, "52", "37"},
            {"DISPLAY=" + display});
        int editX = -1;
        EXPECT_TRUE(waitFor([&] { return (editX = menuX()) > fileX; }, 20))
            << "sliding to Edit opened no menu right of File's at " << fileX << " (last " << editX << ")";
        run({"xdotool", "key", "Escape"}, {"DISPLAY=" + display});
        EXPECT_TRUE(waitFor([&] { return visibleWindows(editor.pid(), display, dir.path()).size() == 1; }, 20));
    }

    // File > Exit: the File menu of the menu bar, then its last item.
    run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(editor.pid()), "--name", "Mender", "mousemove",
         "--window", "%1", "19", "37", "click", "1"},
        {"DISPLAY=" + display});
    run({"xdotool", "key", "--delay", "100", "Up", "Return"}, {"DISPLAY=" + display});
    EXPECT_TRUE(editor.waitExit(20)) << "File > Exit did not end the editor";
    if (editor.running()) {
        editor.stop(SIGTERM);
        ::unlink(GSharedMemory::systemName(GString((maker + " 6").c_str())).c_str());
    } else {
        EXPECT_EQ(editor.exitStatus(), 0);
    }
    EXPECT_EQ(sanitizerReports(dir), "") << "the sanitizers reported on the editor";
    x.stop();
}

// The main window comes on the screen before a picture given on the command line has opened: a
// Photo CD pack asks for its resolution while it opens, and the main window, drawn, stands behind
// that question. Cancelled, the question goes and the window stays without a picture.
TEST(EditorOnX, MainWindowShowsBeforeTheCommandLinePictureHasOpened)
{
    const std::string program = pmtest::binPath("/PictoMender");
    ASSERT_TRUE(fs::exists(program)) << program;
    pmtest::ScratchDir dir;
    const std::string maker = "ShowFirst" + std::to_string(getpid());
    const fs::path bin = editorFolder(dir, "bin", maker, "");
    ASSERT_FALSE(bin.empty());
    std::string pack(786432, '\0');
    std::memcpy(&pack[2048], "PCD_IPI", 7);
    const std::string picture = dir.write("scan.pcd", pack);

    XServer x;
    ASSERT_TRUE(x.ready());
    const std::vector<std::string> onDisplay = {"DISPLAY=" + x.display};
    Process editor({(bin / "PictoMender").string(), picture}, editorEnv(x.display, dir));
    ASSERT_TRUE(editor.started());

    // The question is up, so the picture has not opened yet; the main window must be shown by now.
    // The wait covers a sanitized editor's whole start on a busy machine: it bounds a hang, it does
    // not time the start.
    std::string mainWindow, question;
    ASSERT_TRUE(waitFor(
        [&] {
            mainWindow = mainWindowOf(editor.pid(), x.display, dir.path());
            question.clear();
            for (const std::string& id : visibleWindows(editor.pid(), x.display, dir.path()))
                if (id != mainWindow && geometryOf(id, x.display, dir.path()).width < 800)
                    question = id;
            return !mainWindow.empty() && !question.empty();
        },
        90))
        << "no main window while the picture's question was open (main window \"" << mainWindow << "\", question \""
        << question << "\"); the editor " << (editor.running() ? "runs" : "ended");
    // Drawn, not only mapped: the screen shows what the window drew, but for the question over it.
    double share = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            const Image own = grabScreen(x.display, dir.path(), mainWindow);
            share = shownShare(grabScreen(x.display, dir.path()), own, geometryOf(mainWindow, x.display, dir.path()));
            return share >= 0.5;
        },
        10))
        << "the screen shows only this share of the main window: " << share;

    run({"xdotool", "windowfocus", "--sync", question, "key", "Escape"}, onDisplay);
    EXPECT_TRUE(waitFor([&] { return visibleWindows(editor.pid(), x.display, dir.path()).size() == 1; }, 20))
        << "the question did not go";
    EXPECT_TRUE(editor.running());
    EXPECT_EQ(mainWindowOf(editor.pid(), x.display, dir.path()), mainWindow);
    editor.stop(SIGTERM);
    ::unlink(GSharedMemory::systemName(GString((maker + " 6").c_str())).c_str());
    const std::string reports = sanitizerReports(dir);
    EXPECT_EQ(reports.find("ERROR"), std::string::npos) << reports;
    EXPECT_EQ(reports.find("runtime error"), std::string::npos) << reports;
    x.stop();
}

// Text typed into a picture survives File > Exit: the open edit is finished as Ctrl+Enter
// finishes it and the usual save question comes; answered Yes (with the stored "Make copy"), the
// saved copy shows the text and the editor ends.
TEST(EditorOnX, ExitDuringATextEditAsksToSaveAndKeepsTheText)
{
    const std::string program = pmtest::binPath("/PictoMender");
    ASSERT_TRUE(fs::exists(program)) << program;
    pmtest::ScratchDir dir;
    const std::string maker = "TextExit" + std::to_string(getpid());
    const fs::path bin = editorFolder(dir, "bin", maker, "[MessageDlgResult]\n1=4\n[Misc]\nStartupTool=9\n");
    ASSERT_FALSE(bin.empty());
    constexpr Rgb kSky{60, 140, 200};
    const std::string picture = dir.write("plain.jpg", jpegOf(400, 300, [&](int, int) { return kSky; }));

    XServer x;
    ASSERT_TRUE(x.ready());
    const std::vector<std::string> onDisplay = {"DISPLAY=" + x.display};
    Process editor({(bin / "PictoMender").string(), picture}, editorEnv(x.display, dir));
    ASSERT_TRUE(editor.started());
    std::pair<int, int> origin{-1, -1};
    ASSERT_TRUE(waitFor(
        [&] {
            const Image screen = grabScreen(x.display, dir.path());
            origin = blockAt(screen, kSky, 200, 8);
            return origin.first >= 0;
        },
        30))
        << "the picture never showed";
    const std::string mainWindow = mainWindowOf(editor.pid(), x.display, dir.path());
    ASSERT_FALSE(mainWindow.empty());

    // The text's colour (red 209, green 29, blue 53) among the picture's pixels on the screen or
    // in a file.
    auto reddish = [](const Image& img, int left, int top, int width, int height) {
        int n = 0;
        for (int y = std::max(0, top); y < std::min(img.height, top + height); ++y)
            for (int x = std::max(0, left); x < std::min(img.width, left + width); ++x) {
                const unsigned char* p = &img.rgb[(std::size_t(y) * img.width + x) * 3];
                n += p[0] > 150 && p[1] < 100 && p[2] < 120;
            }
        return n;
    };
    ASSERT_EQ(run({"xdotool", "windowfocus", "--sync", mainWindow, "mousemove", std::to_string(origin.first + 120),
                   std::to_string(origin.second + 100), "click", "1", "sleep", "0.5", "type", "--delay", "80", "Hello"},
                  onDisplay),
              0);
    EXPECT_TRUE(waitFor(
        [&] { return reddish(grabScreen(x.display, dir.path()), origin.first, origin.second, 400, 300) > 50; }, 20))
        << "the typed text never showed";

    // File > Exit: the File menu of the menu bar, then its last item.
    run({"xdotool", "mousemove", "--window", mainWindow, "19", "37", "click", "1"}, onDisplay);
    run({"xdotool", "key", "--delay", "100", "Up", "Return"}, onDisplay);
    std::string question;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const std::string& id : visibleWindows(editor.pid(), x.display, dir.path()))
                if (id != mainWindow)
                    question = id;
            return !question.empty() || !editor.running();
        },
        20));
    ASSERT_FALSE(question.empty()) << "Exit ended the editor without the save question; its status "
                                   << editor.exitStatus();
    run({"xdotool", "windowfocus", "--sync", question, "key", "Return"}, onDisplay);
    // Saving the picture with its text object as JPEG may ask more (how to store the object):
    // each further box gets its default answer.
    for (int i = 0; i < 6 && !editor.waitExit(5); ++i)
        for (const std::string& id : visibleWindows(editor.pid(), x.display, dir.path()))
            if (id != mainWindow)
                run({"xdotool", "windowfocus", "--sync", id, "key", "Return"}, onDisplay);
    EXPECT_TRUE(editor.waitExit(10)) << "the editor did not end after the answers";
    if (editor.running()) {
        editor.stop(SIGTERM);
        ::unlink(GSharedMemory::systemName(GString((maker + " 6").c_str())).c_str());
    } else {
        EXPECT_EQ(editor.exitStatus(), 0);
    }
    const Image saved = decodeJpeg(dir.file("plain_pm.jpg"));
    ASSERT_EQ(saved.width, 400) << "no copy saved";
    EXPECT_GT(reddish(saved, 0, 0, 400, 300), 50) << "the saved copy lost the text";
    // The editor ended by itself: the leak check ran and may list the suppressions it used,
    // which is no finding.
    const std::string reports = sanitizerReports(dir);
    EXPECT_EQ(reports.find("ERROR"), std::string::npos) << reports;
    EXPECT_EQ(reports.find("runtime error"), std::string::npos) << reports;
    x.stop();
}

// Run only as the child of the two-editor test: a plain Qt program on that display reads the
// clipboard, the layer block and the image as PNG, into files of the folder it is given.
TEST(EditorOnX, DISABLED_ReadsTheClipboardLikeAPlainQtProgram)
{
    const char* out = std::getenv("PM_CLIPBOARD_OUT");
    ASSERT_NE(out, nullptr);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    const std::string folder(out);
    for (const char* type : {kLayerMime, "image/png"}) {
        if (!mime->hasFormat(type))
            continue;
        const QByteArray bytes = mime->data(type);
        std::ofstream(folder + (type == kLayerMime ? "/layer.bin" : "/image.png"), std::ios::binary)
            .write(bytes.constData(), bytes.size());
    }
    std::string formats;
    for (const QString& f : mime->formats())
        formats += f.toStdString() + "\n";
    std::ofstream(folder + "/formats.txt") << formats;
}

TEST(EditorOnX, ALayerCopiedInOneEditorPastesInAnotherAndOtherProgramsReadItAsPng)
{
    pmtest::ScratchDir dir;
    const std::string picture = dir.file("layered.pvi");
    ASSERT_TRUE(writeLayeredPicture(picture));
    const std::string maker = "Clipboard" + std::to_string(getpid());
    // The first editor starts with the mover, so that a click picks the object.
    const fs::path binA = editorFolder(dir, "a", maker + "A", "[MessageDlgResult]\n1=4\n[Misc]\nStartupTool=1\n");
    const fs::path binB = editorFolder(dir, "b", maker + "B", "[MessageDlgResult]\n1=4\n");
    ASSERT_FALSE(binA.empty());
    ASSERT_FALSE(binB.empty());
    XServer x;
    ASSERT_TRUE(x.ready());
    const std::vector<std::string> onDisplay = {"DISPLAY=" + x.display};
    // Each editor with a runtime folder of its own.
    auto envFor = [&](const char* name) { return editorEnv(x.display, dir, name); };

    Process a({(binA / "PictoMender").string(), picture}, envFor("runA"));
    ASSERT_TRUE(a.started());
    std::pair<int, int> origin{-1, -1};
    ASSERT_TRUE(waitFor(
        [&] {
            const Image screen = grabScreen(x.display, dir.path());
            if (!hasBlock(screen, kTeal, 100, 0))
                return false;
            origin = firstPixelOf(screen, kTeal);
            return origin.first >= 0;
        },
        30))
        << "the picture never showed";
    // A click on the object's opaque part picks it; Ctrl+C copies it.
    ASSERT_EQ(run({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(a.pid()), "--name", "Mender",
                   "windowfocus", "--sync", "mousemove", std::to_string(origin.first + 140),
                   std::to_string(origin.second + 110), "click", "1", "key", "ctrl+c"},
                  onDisplay),
              0);
    std::string copied, formats;
    ASSERT_TRUE(waitFor(
        [&] {
            formats = readClipboard(x.display, dir);
            copied = pmtest::ScratchDir::read(dir.file("layer.bin"));
            return !copied.empty();
        },
        10))
        << "no layer on the clipboard; offered: " << formats;
    namespace B = LayerClipboardBlock;
    ASSERT_EQ(copied.size(), B::pixels + 80u * 60u * 4u);
    EXPECT_EQ(blockInt(copied, B::width), 80);
    EXPECT_EQ(blockInt(copied, B::height), 60);
    EXPECT_EQ(blockInt(copied, B::transparency), 40);
    EXPECT_EQ(blockInt(copied, B::blendMode), 5);
    EXPECT_EQ(std::uint32_t(blockInt(copied, B::pixels)), 0xFFFF00FFu);
    EXPECT_EQ(std::uint32_t(blockInt(copied, B::pixels + 4 * 50)) >> 24, 0u);
    EXPECT_EQ(std::uint32_t(blockInt(copied, B::pixels + 4 * (55 * 80 + 10))) >> 24, 0x80u);
    // Other programs read the layer as PNG: its pixels, transparent ones white.
    const QImage png = QImage::fromData(QByteArray::fromStdString(pmtest::ScratchDir::read(dir.file("image.png"))), "PNG");
    ASSERT_EQ(png.size(), QSize(80, 60)) << "offered: " << formats;
    EXPECT_EQ(png.pixel(10, 10) & 0xFFFFFFu, 0xFF00FFu);
    EXPECT_EQ(png.pixel(60, 10) & 0xFFFFFFu, 0xFFFFFFu);

    // The second editor, with a yellow picture, pastes it as an object at the picture's top left.
    // Its window is mapped last and so lies on top of the first one's.
    constexpr Rgb kYellow{240, 220, 20};
    const std::string yellow = dir.write("yellow.jpg", jpegOf(200, 150, [&](int, int) { return kYellow; }));
    Process b({(binB / "PictoMender").string(), yellow}, envFor("runB"));
    ASSERT_TRUE(b.started());
    std::pair<int, int> originB{-1, -1};
    ASSERT_TRUE(waitFor(
        [&] {
            const Image screen = grabScreen(x.display, dir.path());
            if (!hasBlock(screen, kYellow, 100, 8) || firstPixelOf(screen, kTeal).first >= 0)
                return false;
            originB = firstPixelOf(screen, kYellow, 8);
            return originB.first >= 0;
        },
        30))
        << "the second editor's picture never showed over the first one's";
    ASSERT_EQ(run({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(b.pid()), "--name", "Mender",
                   "windowfocus", "--sync", "key", "ctrl+v"},
                  onDisplay),
              0);
    // The object's opaque part covers the yellow at (10, 10) once the paste read the block.
    ASSERT_TRUE(waitFor(
        [&] {
            const Image screen = grabScreen(x.display, dir.path());
            const int sx = originB.first + 10, sy = originB.second + 10;
            if (screen.rgb.empty() || sx >= screen.width || sy >= screen.height)
                return false;
            const unsigned char* p = &screen.rgb[(std::size_t(sy) * screen.width + sx) * 3];
            return std::abs(p[0] - kYellow.r) > 8 || std::abs(p[1] - kYellow.g) > 8 || std::abs(p[2] - kYellow.b) > 8;
        },
        30))
        << "the second editor showed no pasted object";
    // With the first editor gone, what the clipboard holds next is the second one's: it copies
    // the pasted object, which must be the first one's layer byte for byte.
    a.stop(SIGKILL);
    ASSERT_EQ(run({"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(b.pid()), "--name", "Mender",
                   "windowfocus", "--sync", "key", "ctrl+c"},
                  onDisplay),
              0);
    std::string again;
    ASSERT_TRUE(waitFor(
        [&] {
            formats = readClipboard(x.display, dir);
            again = pmtest::ScratchDir::read(dir.file("layer.bin"));
            return !again.empty();
        },
        30))
        << "the second editor put no layer on the clipboard; offered: " << formats;
    EXPECT_TRUE(again == copied) << "the pasted layer differs from the copied one";

    b.stop(SIGKILL);
    EXPECT_EQ(sanitizerReports(dir), "") << "the sanitizers reported on the editors";
    x.stop();
}


// The mover drags a layer out of one editor's picture window onto the active picture of another
// editor, which receives a copy; Ctrl+V in an editor without a picture opens a new one holding the
// layer on the clipboard.
TEST(EditorOnX, ALayerDraggedOutOfOneEditorDropsIntoAnotherAndCtrlVWithoutPictureOpensOne)
{
    pmtest::ScratchDir dir;
    const std::string picture = dir.file("layered.pvi");
    ASSERT_TRUE(writeLayeredPicture(picture));
    const std::string maker = "Drag" + std::to_string(getpid());
    const fs::path binA = editorFolder(dir, "a", maker + "A", "[MessageDlgResult]\n1=4\n[Misc]\nStartupTool=1\n");
    const fs::path binB = editorFolder(dir, "b", maker + "B", "[MessageDlgResult]\n1=4\n");
    const fs::path binC = editorFolder(dir, "c", maker + "C", "[MessageDlgResult]\n1=4\n");
    ASSERT_FALSE(binA.empty() || binB.empty() || binC.empty());
    // Wide enough for two main windows side by side.
    XServer x("2200x1024x24");
    ASSERT_TRUE(x.ready());
    const std::vector<std::string> onDisplay = {"DISPLAY=" + x.display};
    auto envFor = [&](const char* name) { return editorEnv(x.display, dir, name); };
    Image screen;
    auto colourAt = [&](int sx, int sy) {
        if (screen.rgb.empty() || sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height)
            return Rgb{-1, -1, -1};
        const unsigned char* p = &screen.rgb[(std::size_t(sy) * screen.width + sx) * 3];
        return Rgb{p[0], p[1], p[2]};
    };
    auto near = [](const Rgb& a, const Rgb& b) {
        return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
    };
    // The editor's main window, once shown, moved to the right half of the screen. The editor places
    // and sizes the window itself as it starts, and a busy one may do so after the move, from where
    // it last knew the window to be; so the window is moved again until a whole round needs no move:
    // found where it was moved, its picture shown there, and found there still.
    auto moveRight = [&](pid_t editor, const Rgb& shown) {
        std::pair<int, int> at{-1, -1};
        const bool moved = waitFor(
            [&] {
                const std::string id = mainWindowOf(editor, x.display, dir.path());
                if (id.empty())
                    return false;
                auto placed = [&] {
                    const Geometry g = geometryOf(id, x.display, dir.path());
                    return g.x == 1150 && g.y == 0;
                };
                if (!placed()) {
                    run({"xdotool", "windowmove", id, "1150", "0"}, onDisplay);
                    return false;
                }
                // The whole picture drawn, not just a corner of it: a block of its colour shows.
                screen = grabScreen(x.display, dir.path());
                at = firstPixelOf(screen, shown, 8);
                return at.first >= 1150 && hasBlock(screen, shown, 100, 8) && hasBlock(screen, kTeal, 100, 0) && placed();
            },
            60);
        return moved ? at : std::pair<int, int>{-1, -1};
    };

    // The first editor is the drag's source: it logs on its standard error what its drag sends and
    // what the target answers, which tells when the target has answered at the drop point.
    std::vector<std::string> envA = envFor("runA");
    envA.push_back("QT_LOGGING_RULES=qt.qpa.xdnd=true");
    const std::string dragLog = dir.file("drag.log");
    Process a({(binA / "PictoMender").string(), picture}, envA, {}, dragLog);
    ASSERT_TRUE(a.started());
    std::pair<int, int> origin{-1, -1};
    ASSERT_TRUE(waitFor(
        [&] {
            screen = grabScreen(x.display, dir.path());
            origin = hasBlock(screen, kTeal, 100, 0) ? firstPixelOf(screen, kTeal) : std::pair<int, int>{-1, -1};
            return origin.first >= 0;
        },
        60))
        << "the picture never showed";
    ASSERT_LT(origin.first + 320, 1150) << "the first editor's picture lies where the second editor goes";
    const std::string mainA = mainWindowOf(a.pid(), x.display, dir.path());
    ASSERT_FALSE(mainA.empty());

    constexpr Rgb kYellow{240, 220, 20};
    const std::string yellow = dir.write("yellow.jpg", jpegOf(300, 200, [&](int, int) { return kYellow; }));
    // The second editor is the drop's target: its log tells what positions it received and answered.
    std::vector<std::string> envB = envFor("runB");
    envB.push_back("QT_LOGGING_RULES=qt.qpa.xdnd=true");
    const std::string dropLog = dir.file("drop.log");
    Process b({(binB / "PictoMender").string(), yellow}, envB, {}, dropLog);
    ASSERT_TRUE(b.started());
    const std::pair<int, int> originB = moveRight(b.pid(), kYellow);
    ASSERT_GE(originB.first, 1150) << "the two pictures never showed side by side";
    // The yellow picture's top left on the screen as it is now; x -1 when the picture shows nowhere
    // right of the first editor's window.
    auto yellowPicture = [&] {
        screen = grabScreen(x.display, dir.path());
        const std::pair<int, int> at = firstPixelOf(screen, kYellow, 8);
        return at.first >= 1150 && hasBlock(screen, kYellow, 100, 8) ? at : std::pair<int, int>{-1, -1};
    };
    // What a failure's message tells of the screen: where the picture and the second editor's window
    // are, which window is under the pointer, the top windows, and what both editors logged.
    auto screenState = [&] {
        const std::pair<int, int> at = yellowPicture();
        const Geometry mainB = geometryOf(mainWindowOf(b.pid(), x.display, dir.path()), x.display, dir.path());
        std::ostringstream out;
        out << "the yellow picture's top left is at " << at.first << "," << at.second
            << "; the second editor's main window at " << mainB.x << "," << mainB.y << " " << mainB.width << " x "
            << mainB.height << "; the pointer: " << outputOf({"xdotool", "getmouselocation"}, x.display, dir.path())
            << "the windows:\n" << outputOf({"xwininfo", "-root", "-children"}, x.display, dir.path())
            << "the drag's log:\n" << pmtest::ScratchDir::read(dragLog) << "the drop's log:\n"
            << pmtest::ScratchDir::read(dropLog);
        return out.str();
    };

    // A click picks the object; a press on it then drags it out of its window and over the
    // yellow picture, where the release drops it centred on the pointer. (The second between click
    // and press keeps them from making a double click, however fast the editor answers.) A release
    // drops only what the target has accepted at the pointer: the release waits for the drag to
    // run and for the target's answer to a position sent from the drop point, however long a busy
    // machine takes to give it.
    const int fromX = origin.first + 140, fromY = origin.second + 110;
    int dropX = originB.first + 150, dropY = originB.second + 100;
    std::vector<std::string> drag = {"xdotool",   "windowfocus", "--sync", mainA, "mousemove", std::to_string(fromX),
                                     std::to_string(fromY), "click", "1", "sleep", "1", "mousedown", "1"};
    for (int i = 1; i <= 20; ++i)
        drag.insert(drag.end(), {"mousemove", std::to_string(fromX + (dropX - fromX) * i / 20),
                                 std::to_string(fromY + (dropY - fromY) * i / 20)});
    ASSERT_EQ(run(drag, onDisplay), 0);
    DragLog log;
    ASSERT_TRUE(waitFor(
        [&] {
            log = dragLogOf(dragLog);
            return log.started && log.answered;
        },
        60))
        << "the drag never started or its target never answered:\n" << screenState();
    // The drop point is the picture's middle as the screen shows it right before the release, not as
    // it was when the window was placed. Each round finds the picture, brings the pointer to its
    // middle and waits for the target's answer there; the release comes after a round that ends
    // with the picture where it was found and yellow under the pointer. Each pointer step moves once
    // the source waits for no answer, so that the move sends a position, and ends when that
    // position is answered; the last one is the drop point's.
    bool unanswered = false;
    const bool onPicture = waitFor(
        [&] {
            const std::pair<int, int> at = yellowPicture();
            if (at.first < 0)
                return false;
            dropX = at.first + 150;
            dropY = at.second + 100;
            for (const int px : {dropX + 1, dropX}) {
                const int sent = log.positions;
                if (run({"xdotool", "mousemove", std::to_string(px), std::to_string(dropY)}, onDisplay) != 0)
                    return false;
                unanswered = !waitFor(
                    [&] {
                        log = dragLogOf(dragLog);
                        return log.positions > sent && log.answered;
                    },
                    60);
                if (unanswered)
                    return true;
            }
            return yellowPicture() == at && near(colourAt(dropX, dropY), kYellow);
        },
        120);
    ASSERT_FALSE(unanswered) << "the drag's target never answered at the drop point:\n" << screenState();
    ASSERT_TRUE(onPicture) << "the pointer never rested on the yellow picture:\n" << screenState();
    ASSERT_EQ(run({"xdotool", "mouseup", "1"}, onDisplay), 0);
    // The layer keeps its blend mode (difference) and transparency 40: its opaque magenta shows
    // 60 % of |magenta - yellow| over 40 % yellow; its transparent half leaves the yellow.
    const Rgb dropped{(15 * 6 + 240 * 4) / 10, 220, (235 * 6 + 20 * 4) / 10};
    EXPECT_TRUE(waitFor(
        [&] {
            screen = grabScreen(x.display, dir.path());
            return near(colourAt(dropX - 20, dropY - 10), dropped);
        },
        60))
        << "the second editor's picture shows no dropped layer; its colour there is " << colourAt(dropX - 20, dropY - 10).r
        << "," << colourAt(dropX - 20, dropY - 10).g << "," << colourAt(dropX - 20, dropY - 10).b << " at the drop point "
        << dropX << "," << dropY << ";\n" << screenState();
    EXPECT_TRUE(near(colourAt(dropX - 36, dropY - 10), dropped)) << "not centred on the drop point";
    EXPECT_TRUE(near(colourAt(dropX - 44, dropY - 10), kYellow)) << "not centred on the drop point";
    EXPECT_TRUE(near(colourAt(dropX + 20, dropY - 10), kYellow)) << "the transparent half covered the picture";
    // What was dragged out is a copy: the first editor's object is where it was.
    EXPECT_FALSE(near(colourAt(origin.first + 130, origin.second + 100), kTeal));
    EXPECT_TRUE(near(colourAt(origin.first + 100, origin.second + 100), kTeal));

    // The first editor copies its layer; a third one, started without a picture, takes the second
    // one's place and pastes it with Ctrl+V: a new white picture holding it.
    ASSERT_EQ(run({"xdotool", "windowfocus", "--sync", mainA, "key", "ctrl+c"}, onDisplay), 0);
    b.stop(SIGKILL);
    Process c({(binC / "PictoMender").string()}, envFor("runC"));
    ASSERT_TRUE(c.started());
    std::string mainC;
    ASSERT_TRUE(waitFor(
        [&] {
            mainC = mainWindowOf(c.pid(), x.display, dir.path());
            return !mainC.empty();
        },
        60));
    ASSERT_EQ(run({"xdotool", "windowmove", mainC, "1150", "0", "windowfocus", "--sync", mainC, "key", "ctrl+v"},
                  onDisplay),
              0);
    // Difference of magenta over white is green, shown at 60 %.
    const Rgb pasted{255 * 4 / 10, 255, 255 * 4 / 10};
    EXPECT_TRUE(waitFor(
        [&] {
            screen = grabScreen(x.display, dir.path());
            const std::pair<int, int> at = firstPixelOf(screen, pasted, 8);
            return at.first >= 1150 && hasBlock(screen, pasted, 30, 8);
        },
        60))
        << "Ctrl+V without a picture opened none with the layer";

    a.stop(SIGKILL);
    c.stop(SIGKILL);
    EXPECT_EQ(sanitizerReports(dir), "") << "the sanitizers reported on the editors";
    x.stop();
}
