// Temporary folder trees for the browsing controls' tests, and a home folder of their own so that
// the shell namespace's desktop is small and known.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace pmtest {

class TempTree {
public:
    TempTree()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "browse-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            ADD_FAILURE() << "no temporary folder";
        root_ = pattern;
    }
    ~TempTree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The full path of a name inside the tree.
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    const std::string& root() const { return root_; }
    std::string folder(const std::string& relative) const
    {
        std::filesystem::create_directories(path(relative));
        return path(relative);
    }
    std::string file(const std::string& relative, const std::string& content = "x") const
    {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        std::ofstream(path(relative), std::ios::binary) << content;
        return path(relative);
    }
    std::string read(const std::string& relative) const
    {
        std::ifstream in(path(relative), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::string root_;
};

// Points HOME at a folder of the tree for the test's life (the XDG folders the test program set up
// name no desktop, so the desktop is this home).
class TempHome {
public:
    explicit TempHome(const std::string& home)
    {
        if (const char* old = std::getenv("HOME"))
            old_ = old, had_ = true;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~TempHome()
    {
        if (had_)
            ::setenv("HOME", old_.c_str(), 1);
        else
            ::unsetenv("HOME");
    }

private:
    std::string old_;
    bool had_ = false;
};

} // namespace pmtest
