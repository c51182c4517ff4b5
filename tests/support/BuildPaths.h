// Where this build's folders are. The tests and benchmarks find them at run time from their own
// place in the build tree (the build folder is the nearest one above the program that holds
// CMakeCache.txt, which also names the source folder), rather than having the paths compiled in:
// a unit that compiled a clone's paths in could never be reused from the compiler cache by
// another clone of the tree.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

namespace pmtest {

struct BuildFolders {
    std::string build;
    std::string source;
};

inline const BuildFolders& buildFolders()
{
    static const BuildFolders folders = [] {
        namespace fs = std::filesystem;
        BuildFolders found;
        std::error_code ec;
        fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
        while (!dir.empty() && dir != dir.root_path() && !fs::exists(dir / "CMakeCache.txt", ec))
            dir = dir.parent_path();
        std::ifstream cache(dir / "CMakeCache.txt");
        const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
        for (std::string line; std::getline(cache, line);) {
            if (line.rfind(key, 0) == 0) {
                found.build = dir.string();
                found.source = line.substr(key.size());
            }
        }
        return found;
    }();
    return folders;
}

// The build's program folder (bin/), where the programs, resources and plug-ins land.
inline std::string binPath(const std::string& tail = "") { return buildFolders().build + "/bin" + tail; }
// The source tree and its resources and test data.
inline std::string sourcePath(const std::string& tail = "") { return buildFolders().source + tail; }
inline std::string resourcesPath(const std::string& tail = "") { return sourcePath("/resources" + tail); }
inline std::string testDataPath(const std::string& tail = "") { return sourcePath("/tests/data" + tail); }
// The companion programs' stand-ins and the recording outside libraries the tests build.
inline std::string companionsPath(const std::string& tail = "")
{
    return buildFolders().build + "/tests/companions" + tail;
}
inline std::string testHostsPath(const std::string& tail = "")
{
    return buildFolders().build + "/tests/hosts" + tail;
}

} // namespace pmtest
