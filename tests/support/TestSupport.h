// Helpers shared by the tests: a private scratch folder that is removed with its owner, and an
// environment variable set for a scope.
#pragma once
#include <string>

namespace pmtest {

// A fresh folder under the temporary folder, removed with everything in it on destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes bytes to path()/name and answers the full path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // Reads a whole file; empty when it cannot be read.
    static std::string read(const std::string& fullPath);

private:
    std::string path_;
};

// Sets an environment variable for the lifetime of the object, then puts back what was there
// (or removes it).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

} // namespace pmtest
