// The picture selector's name search for "*abc*" over a tree of 20,000 files in 400 folders, 500 of
// them matching pictures, beside find(1) with the same pattern and case rule over the same tree.
#include "tests/support/BuildPaths.h"
#include "bench/support/BenchSkins.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GIniFile.h"
#include "ui/TImageSelector.h"
#include "ui/controls/FileListView.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// One match in every folder and a second in the first hundred: 500 in all.
constexpr int kFolders = 400, kFilesPerFolder = 50, kMatchesPerFolder = 1;
// The first hundred folders take a second match: 400 × 1 + 100 = 500 matches.
constexpr int kExtraMatchFolders = 100;

// A 1 x 1 PNG: the matches are pictures the list takes.
constexpr unsigned char kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99, 0x3D,
    0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// The tree, made once and removed at exit: 20,000 files, 500 of them "...abc...png".
const std::string& tree()
{
    // Built on the first call only; both benchmarks share the tree it leaves.
    static const std::string root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-selector-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        int matches = 0;
        for (int f = 0; f < kFolders; ++f) {
            // Twenty folders share each parent, so folder 45 lies at d2/f45 and the 400 folders
            // spread over d0 to d19, giving the search a second level to descend.
            const std::string folder = pattern + "/d" + std::to_string(f / 20) + "/f" + std::to_string(f);
            std::filesystem::create_directories(folder);
            // Files below `want` are the matches: two in folders 0 to 99 and one in the rest.
            const int want = kMatchesPerFolder + (f < kExtraMatchFolders ? 1 : 0);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                if (i < want) {
                    // Upper-case "ABC" makes the lower-case pattern find these files only if the
                    // search ignores case; each match holds the real PNG so that the list takes it
                    // as a picture.
                    std::ofstream(folder + "/photo_ABC_" + std::to_string(i) + ".png", std::ios::binary)
                        .write(reinterpret_cast<const char*>(kPng), sizeof kPng);
                    ++matches;
                } else {
                    // The other 48 or 49 files of each folder contain no "abc" in any case.
                    std::ofstream(folder + "/image_" + std::to_string(i) + ".jpg") << "x";
                }
            }
        }
        // Stops the run if the loops did not make the 500 matches that both benchmarks check for.
        if (matches != 500)
            std::abort();
        // Registered only after the tree is whole.
        std::atexit([] { std::filesystem::remove_all(tree()); });
        return pattern;
    }();
    return root;
}

void BM_ImageSelectorSearch(benchmark::State& state)
{
    pmbench::skins();
    if (!loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()))
        state.SkipWithError("the string table cannot be read");
    const std::string root = tree();
    TImageSelector selector(nullptr, root);
    selector.SourceList()->SetUseAlbum(true);
    int found = 0;
    for (auto _ : state) {
        // Emptied before each search, so that the count is one search's result and not an
        // accumulation over iterations.
        selector.SourceList()->Clear();
        selector.SourceList()->BeginUpdate();
        selector.searchFolder("*abc*", root, true);
        selector.SourceList()->EndUpdate();
        found = selector.SourceList()->Count();
    }
    // Checks only the last iteration's count.
    if (found != 500)
        state.SkipWithError("the search did not find the 500 pictures");
}
BENCHMARK(BM_ImageSelectorSearch)->Unit(benchmark::kMillisecond);

void BM_FindSameSearch(benchmark::State& state)
{
    // `-iname` applies the same case rule as the selector, and `-type f` counts files only.
    const std::string command = "find '" + tree() + "' -type f -iname '*abc*'";
    int found = 0;
    for (auto _ : state) {
        FILE* out = ::popen(command.c_str(), "r");
        found = 0;
        char line[4096];
        // Each output line is one path, so the number of lines is the number of matches.
        while (std::fgets(line, sizeof line, out))
            ++found;
        ::pclose(out);
    }
    if (found != 500)
        state.SkipWithError("find did not find the 500 pictures");
}
BENCHMARK(BM_FindSameSearch)->Unit(benchmark::kMillisecond);

} // namespace
