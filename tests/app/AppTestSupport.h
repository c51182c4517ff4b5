// A program folder of a test's own: the build's bin/ laid out again by links, with entries left
// out or put in, and the running program believing it lives there. Settings, the usage log and the
// outside libraries are then the test's alone.
#pragma once
#include "libs/GUI/GuiContext.h"
#include "tests/support/BuildPaths.h"
#include "platform/win32/ModuleInfo.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pmtest {

// The tests' recording stand-ins of the outside libraries.
inline std::string hostLibrary(const std::string& name)
{
    return pmtest::testHostsPath("/" + name);
}

class ScratchProgram {
public:
    // Links every entry of the real program folder except those in leaveOut.
    explicit ScratchProgram(const std::vector<std::string>& leaveOut = {})
        : previous_(pmwin32::executablePath())
    {
        namespace fs = std::filesystem;
        const fs::path bin = fs::path(previous_).parent_path();
        for (const auto& entry : fs::directory_iterator(bin)) {
            const std::string name = entry.path().filename().string();
            bool skip = name.ends_with(".ini") || name == "crm.ini";
            for (const std::string& out : leaveOut)
                skip = skip || name == out;
            if (!skip)
                fs::create_symlink(entry.path(), fs::path(dir_.path()) / name);
        }
        pmwin32::setExecutablePath(dir_.file("PictoMender"));
    }
    ~ScratchProgram()
    {
        pmwin32::setExecutablePath(previous_);
        guiContext().programFolder = GFileName();
        guiContext().userIniPath = GFileName();
    }
    ScratchProgram(const ScratchProgram&) = delete;
    ScratchProgram& operator=(const ScratchProgram&) = delete;

    // Puts a file of the folder in place as a link to target (an earlier entry of that name goes).
    void link(const std::string& name, const std::string& target) const
    {
        std::error_code ec;
        std::filesystem::remove(dir_.file(name), ec);
        std::filesystem::create_symlink(target, dir_.file(name));
    }
    std::string path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string write(const std::string& name, const std::string& bytes) const { return dir_.write(name, bytes); }
    static std::string read(const std::string& fullPath) { return ScratchDir::read(fullPath); }

private:
    std::string previous_;
    ScratchDir dir_;
};

} // namespace pmtest
