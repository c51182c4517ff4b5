// The built editor's start, from its launch until its main window takes requests, with a usage
// log of 3,000 stored counters beside the same start with none (the anchor): the counters are
// read while the main window is built, and must cost the start little.
#include <benchmark/benchmark.h>

#include "PMBuildInfo.h"
#include "platform/win32/CopyData.h"
#include "platform/win32/RuntimeFolder.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
        std::string templ = fs::path(PM_BIN_DIR).parent_path().string() + "/pmstartbench-XXXXXX";
        if (!::mkdtemp(templ.data()))
            std::abort();
        root = templ;
        bin = root / "bin";
        std::error_code ec;
        fs::copy(PM_BIN_DIR, bin, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
        if (ec) {
            fs::remove_all(bin);
            fs::copy(PM_BIN_DIR, bin, fs::copy_options::recursive);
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

} // namespace
