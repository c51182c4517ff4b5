// What start-up and the hand-over to the update launcher spend: packing a file into a zip archive
// at level 9 beside zlib's deflate of the same bytes; a message to another process's window, and a
// later start forwarding 20 paths to the running editor's main window, beside plain Unix-socket
// round trips of the same bytes.
#include "bench/support/BenchRun.h"

#include <benchmark/benchmark.h>

#include "app/CommandLine.h"
#include "libs/GCL/GZip.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ProcessWindows.h"
#include "platform/win32/CopyData.h"
#include "platform/win32/QtApplication.h"

#include <QCoreApplication>

#include <zlib.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kFileBytes = 10u << 20;

// A private folder for the run, left empty behind it.
const std::string& benchFolder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/pmbench-XXXXXX";
        if (!::mkdtemp(templ.data()))
            std::abort();
        return templ;
    }();
    return folder;
}

// Ten megabytes that pack the way picture data does: smooth runs with noise on them.
const std::vector<unsigned char>& fileBytes()
{
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(kFileBytes);
        std::uint32_t seed = 12345;
        for (std::size_t i = 0; i < b.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            b[i] = static_cast<unsigned char>((i / 3000) + ((seed >> 24) & 15));
        }
        return b;
    }();
    return bytes;
}

const std::string& sourceFile()
{
    static const std::string path = [] {
        std::string p = benchFolder() + "/usage.dat";
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(fileBytes().data()), std::streamsize(fileBytes().size()));
        return p;
    }();
    return path;
}

void BM_GZipAddFileLevel9(benchmark::State& state)
{
    const std::string source = sourceFile();
    const std::string archive = benchFolder() + "/usage.zip";
    for (auto _ : state) {
        GZip zip;
        if (!zip.setCompressionLevel(9) || !zip.open(archive.c_str()) || !zip.addFile(source.c_str(), true) ||
            !zip.close())
            state.SkipWithError("the archive could not be written");
    }
    ::unlink(archive.c_str());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileBytes));
}
BENCHMARK(BM_GZipAddFileLevel9)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: raw deflate (as zip entries hold it) of the same bytes at level 9, from memory.
void BM_ZlibDeflateLevel9(benchmark::State& state)
{
    const std::vector<unsigned char>& in = fileBytes();
    std::vector<unsigned char> out(deflateBound(nullptr, uLong(in.size())) + 1024);
    for (auto _ : state) {
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        z.next_in = const_cast<unsigned char*>(in.data());
        z.avail_in = uInt(in.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("deflate did not finish");
        benchmark::DoNotOptimize(z.total_out);
        deflateEnd(&z);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileBytes));
}
BENCHMARK(BM_ZlibDeflateLevel9)->Unit(benchmark::kMillisecond)->UseRealTime();

// A request of the size start-up forwards: one path of the longest kind.
const std::string kPayload(260, 'p');
constexpr std::uint32_t kWindow = 4242;

// The running editor's main window: answers each open request after reading its path.
class AnsweringForm : public TForm {
protected:
    void WndProc(TMessage& m) override
    {
        if (m.Msg == WM_COPYDATA) {
            const auto* r = reinterpret_cast<const COPYDATASTRUCT*>(m.LParam);
            m.Result = LRESULT(::strnlen(static_cast<const char*>(r->lpData), r->cbData) + 1);
            return;
        }
        TForm::WndProc(m);
    }
};

// A running editor in a child process: its published main window, answering from its event loop.
// The handle, 0 when it could not be published; the pid through pid.
HWND startEditorWindow(pid_t& pid)
{
    ::setenv("XDG_RUNTIME_DIR", benchFolder().c_str(), 1);
    int ready[2];
    if (::pipe(ready) != 0)
        std::abort();
    pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ensureQtApplication();
        AnsweringForm form;
        const HWND handle = pmvcl::publishWindow(&form);
        (void)!::write(ready[1], &handle, sizeof handle);
        QCoreApplication::exec();
        ::_exit(0);
    }
    ::close(ready[1]);
    HWND handle = 0;
    if (::read(ready[0], &handle, sizeof handle) != ssize_t(sizeof handle))
        handle = 0;
    ::close(ready[0]);
    return handle;
}

constexpr int kForwardedPaths = 20;

// A later start's whole hand-over: 20 paths, each an open request answered before the next goes.
void BM_ForwardTwentyPaths(benchmark::State& state)
{
    pid_t editor = -1;
    const HWND window = startEditorWindow(editor);
    GStringVector paths;
    for (int i = 0; i < kForwardedPaths; ++i)
        paths.push_back(GString((std::string(240, 'p') + "/picture" + std::to_string(100 + i) + ".jpg").c_str()));
    if (window != 0) {
        for (auto _ : state)
            forwardCommandLine(window, paths);
    } else {
        state.SkipWithError("the editor window could not be published");
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kForwardedPaths);
    state.counters["per_request"] = benchmark::Counter(double(kForwardedPaths), benchmark::Counter::kIsIterationInvariantRate |
                                                                                    benchmark::Counter::kInvert);
    ::kill(editor, SIGKILL);
    ::waitpid(editor, nullptr, 0);
    ::unlink(pmwin32::copyDataSocketPath(window).c_str());
}
BENCHMARK(BM_ForwardTwentyPaths)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A receiving process with its own event loop, as a running editor is.
pid_t startReceiver()
{
    ::setenv("XDG_RUNTIME_DIR", benchFolder().c_str(), 1);
    int ready[2];
    if (::pipe(ready) != 0)
        std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ensureQtApplication();
        pmwin32::CopyDataReceiver receiver(kWindow, [](const pmwin32::CopyDataMessage& m) { return m.size; });
        const char ok = receiver.isListening() ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        QCoreApplication::exec();
        ::_exit(0);
    }
    ::close(ready[1]);
    char ok = 0;
    (void)!::read(ready[0], &ok, 1);
    ::close(ready[0]);
    return ok == 'y' ? pid : -pid;
}

void BM_CopyDataRoundTrip(benchmark::State& state)
{
    const pid_t receiver = startReceiver();
    if (receiver > 0) {
        for (auto _ : state) {
            if (pmwin32::sendCopyData(kWindow, 1, kPayload.data(), kPayload.size()) != kPayload.size()) {
                state.SkipWithError("no answer");
                break;
            }
        }
    } else {
        state.SkipWithError("the receiver could not listen");
    }
    ::kill(receiver > 0 ? receiver : -receiver, SIGKILL);
    ::waitpid(receiver > 0 ? receiver : -receiver, nullptr, 0);
    ::unlink(pmwin32::copyDataSocketPath(kWindow).c_str());   // killed, it could not take it away
}
BENCHMARK(BM_CopyDataRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The anchor: a blocking server that reads the same bytes from each connection and answers their
// count; state.range(0) round trips an iteration (1 beside one message, 20 beside the hand-over).
void BM_PlainSocketRoundTrip(benchmark::State& state)
{
    const std::string path = benchFolder() + "/plain";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ::unlink(path.c_str());
    if (::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(server, 16) != 0)
        std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char> buffer(kPayload.size());
        for (;;) {
            const int peer = ::accept(server, nullptr, nullptr);
            std::size_t got = 0;
            for (ssize_t n; got < buffer.size() && (n = ::read(peer, buffer.data() + got, buffer.size() - got)) > 0;)
                got += std::size_t(n);
            const std::uint32_t answer = std::uint32_t(got);
            (void)!::write(peer, &answer, sizeof answer);
            ::close(peer);
        }
    }
    ::close(server);
    const int trips = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < trips; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            std::uint32_t answer = 0;
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                ::write(fd, kPayload.data(), kPayload.size()) != ssize_t(kPayload.size()) ||
                ::read(fd, &answer, sizeof answer) != ssize_t(sizeof answer) || answer != kPayload.size())
                state.SkipWithError("no answer");
            ::close(fd);
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * trips);
    state.counters["per_request"] =
        benchmark::Counter(double(trips), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::unlink(path.c_str());
}
BENCHMARK(BM_PlainSocketRoundTrip)->Arg(1)->Arg(kForwardedPaths)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchrun::takeSweepFlag(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::unlink(sourceFile().c_str());
    ::rmdir((benchFolder() + "/PictoMender").c_str());
    ::rmdir(benchFolder().c_str());
    return 0;
}
