// Copying a folder tree through the shell's file operation (`BM_CopyTree`: the check that the
// target is no folder of the tree, the copy of every folder and file, each file written whole and
// synced before it takes its name) beside `cp -a` of the same tree (`BM_CpArchive`, the anchor);
// the same copy into a bind mount of one of the tree's own folders, refused once the whole tree
// was walked (`BM_CopyIntoItselfRefused`), beside nftw walking the same tree without following
// links (`BM_NftwWalk`, the anchor).
#include "bench/support/BenchRun.h"
#include "platform/win32/FileOperation.h"
#include "platform/win32/MessageBox.h"

#include <benchmark/benchmark.h>

#include <ftw.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// 25 folders of 20 folders, each of those with two 4 KiB files: 525 folders, 1,000 files.
constexpr int kTop = 25, kInner = 20, kFiles = 2;

const fs::path& scratch()
{
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "pm-bench-files-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        const fs::path tree = fs::path(pattern) / "album";
        const std::string bytes(4096, 'x');
        for (int t = 0; t < kTop; ++t)
            for (int i = 0; i < kInner; ++i) {
                const fs::path folder = tree / std::to_string(t) / std::to_string(i);
                fs::create_directories(folder);
                for (int f = 0; f < kFiles; ++f)
                    std::ofstream(folder / (std::to_string(f) + ".jpg"), std::ios::binary) << bytes;
            }
        std::atexit([] { fs::remove_all(scratch()); });
        return fs::path(pattern);
    }();
    return root;
}

// A fresh, empty target folder for each copy.
fs::path freshTarget()
{
    const fs::path target = scratch() / "copy";
    fs::remove_all(target);
    fs::create_directory(target);
    return target;
}

// The tree copied into the folder: 0 when done, else the operation's failure code.
int copyTreeInto(const fs::path& folder)
{
    const std::string from = pmwin32::multiPath({(scratch() / "album").string()});
    const std::string to = pmwin32::multiPath({folder.string()});
    pmwin32::SHFILEOPSTRUCTA op;
    op.wFunc = pmwin32::FO_COPY;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    op.fFlags = pmwin32::FOF_NOCONFIRMATION;
    return pmwin32::SHFileOperationA(&op);
}

void BM_CopyTree(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path target = freshTarget();
        state.ResumeTiming();
        if (copyTreeInto(target) != 0) {
            state.SkipWithError("the copy failed");
            return;
        }
    }
    state.counters["folders"] = kTop * (kInner + 1) + 1;
}
BENCHMARK(BM_CopyTree)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);

void BM_CpArchive(benchmark::State& state)
{
    std::string from = (scratch() / "album").string();
    for (auto _ : state) {
        state.PauseTiming();
        std::string to = freshTarget().string();
        state.ResumeTiming();
        std::string cp = "cp", archive = "-a";
        char* argv[] = {cp.data(), archive.data(), from.data(), to.data(), nullptr};
        pid_t pid;
        int status = 0;
        if (::posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0 || ::waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("cp failed");
            return;
        }
    }
}
BENCHMARK(BM_CpArchive)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);

// The tree's last folder shown at "mirror" through a bind mount, in a mount namespace of the
// program's own (which needs root, or a user namespace); false where neither is allowed.
bool mirrorLastFolder()
{
    static const bool mounted = [] {
        const fs::path mirror = scratch() / "mirror";
        fs::create_directory(mirror);
        const std::string last = (scratch() / "album" / std::to_string(kTop - 1) / std::to_string(kInner - 1)).string();
        return (::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) &&
               ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount(last.c_str(), mirror.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }();
    return mounted;
}

void BM_CopyIntoItselfRefused(benchmark::State& state)
{
    if (!mirrorLastFolder()) {
        state.SkipWithError("no mount namespace of the program's own");
        return;
    }
    pmwin32::setMessageBoxHook([](const pmwin32::MessageBoxRequest&) { return int(pmwin32::IDOK); });
    for (auto _ : state)
        if (copyTreeInto(scratch() / "mirror") != pmwin32::DE_ERROR) {
            state.SkipWithError("the copy into itself was not refused");
            break;
        }
    pmwin32::setMessageBoxHook({});
}
BENCHMARK(BM_CopyIntoItselfRefused)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);

void BM_NftwWalk(benchmark::State& state)
{
    const std::string tree = (scratch() / "album").string();
    for (auto _ : state) {
        static int folders;
        folders = 0;
        ::nftw(tree.c_str(), [](const char*, const struct stat*, int type, struct FTW*) {
            folders += type == FTW_D;
            return 0;
        }, 64, FTW_PHYS);
        benchmark::DoNotOptimize(folders);
    }
}
BENCHMARK(BM_NftwWalk)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);

} // namespace

int main(int argc, char** argv)
{
    return benchrun::runRows(argc, argv);
}
