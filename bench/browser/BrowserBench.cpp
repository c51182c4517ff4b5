// Listing a folder of 10,000 files in the file list view, report style sorted by name, beside the
// same work done directly: readdir, stat of every entry and std::sort of the names.
#include "ui/controls/FileListView.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 10000;

// The folder of files, made once and removed at exit.
const std::string& folder()
{
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-browser-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        for (int i = 0; i < kFiles; ++i)
            std::ofstream(pattern + "/picture " + std::to_string((i * 7919) % kFiles) + ".jpg") << "x";
        std::atexit([] { std::filesystem::remove_all(folder()); });
        return pattern;
    }();
    return path;
}

// The least description a listing makes: what stat tells.
class StatDesc : public FileDescBase {
public:
    StatDesc(pmwin32::LPCITEMIDLIST parent, pmwin32::LPCITEMIDLIST child) { fullPidl.reset(pmwin32::concatPidls(parent, child)); }
    void readInfo() override
    {
        struct stat st;
        if (::stat(fullPath().c_str(), &st) != 0)
            return;
        isFolder = S_ISDIR(st.st_mode);
        fileSize = static_cast<std::uint64_t>(st.st_size);
        writeTime = st.st_mtime;
    }
};

void BM_FileListViewListFolder(benchmark::State& state)
{
    TFileListView view;
    view.SetBounds(0, 0, 800, 600);
    view.fileDescFactory = [](TCanvas*, pmwin32::LPCITEMIDLIST parent, pmwin32::LPCITEMIDLIST child) {
        return new StatDesc(parent, child);
    };
    view.SetViewStyle(vsReport);
    view.AttachHeader();
    view.SetSortCat(scrName);
    for (auto _ : state) {
        view.SetPath(folder());
        if (view.Count() != kFiles)
            state.SkipWithError("not every file was listed");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FileListViewListFolder)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The anchor: the same entries read, stat'ed and sorted by name without regard to case.
void BM_ReaddirStatSort(benchmark::State& state)
{
    for (auto _ : state) {
        struct Entry {
            std::string name;
            struct stat st;
        };
        std::vector<Entry> entries;
        DIR* d = ::opendir(folder().c_str());
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            Entry entry{e->d_name, {}};
            ::stat((folder() + "/" + entry.name).c_str(), &entry.st);
            entries.push_back(std::move(entry));
        }
        ::closedir(d);
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; });
        benchmark::DoNotOptimize(entries.data());
        if (entries.size() != kFiles)
            state.SkipWithError("not every file was read");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ReaddirStatSort)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
