// Helpers shared by the tests.
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pmtest {

// The folder sits under TMPDIR, or /tmp when that is unset or empty. Because of the throw, a
// constructed object always has a created folder.
ScratchDir::ScratchDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    std::string templ = base + "/pmtest-XXXXXX";
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("ScratchDir: mkdtemp failed in " + base);
    path_ = templ;
}

// The error_code overload keeps the destructor from throwing, and a removal that fails leaves the
// folder in place silently.
ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// The stream's state is not checked, so the path is returned even when the write failed.
std::string ScratchDir::write(const std::string& name, const std::string& bytes) const {
    std::string p = file(name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string ScratchDir::read(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Any earlier value, even an empty one, is restored in the destructor; an unset variable is
// removed again.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name))
        old_ = old, hadOld_ = true;
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (hadOld_)
        ::setenv(name_, old_.c_str(), 1);
    else
        ::unsetenv(name_);
}

} // namespace pmtest
