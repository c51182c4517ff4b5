// Folders, file tests and deleting files over POSIX.
#include "libs/GCL/GSysUtils.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "libs/GCL/GFileStream.h"

GFileName currentDirectory() {
    char buffer[kMaxPath + 1];
    if (!::getcwd(buffer, sizeof buffer))
        return GFileName("");
    GFileName dir(buffer);
    dir.append(GFileName::separator());
    return dir;
}

bool setCurrentDirectory(const GString& path) {
    return path.length() > 0 && ::chdir(path.c_str()) == 0;
}

GFileName tempDirectory() {
    const char* env = std::getenv("TMPDIR");
    GFileName dir((env && *env) ? env : "/tmp");
    if (dir.length() == 0 || dir.length() > kMaxPath)
        return GFileName("");
    dir.ensureTrailingSeparator();
    return dir;
}

static GFileName programFolder() {
    char buffer[kMaxPath + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, kMaxPath);
    if (n <= 0)
        return GFileName("");
    GFileName exe;
    exe.assign(buffer, int32_t(n));
    return GFileName(exe.getPath());
}

GFileName windowsDirectory() {
    return programFolder();
}

GFileName systemDirectory() {
    return programFolder();
}

bool fileExists(const GString& path) {
    struct stat st;
    return path.length() > 0 && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool directoryExists(const GString& path) {
    struct stat st;
    return path.length() > 0 && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int32_t fileSize(const GString& path) {
    try {
        GFileStream file(path, 0, 0);
        if (!file.seek(0, 2))
            return -1;
        return file.tell();
    } catch (const GExFileStreamError&) {
        return -1;
    }
}

bool deleteFile(const GString& path) {
    return path.length() > 0 && ::unlink(path.c_str()) == 0;
}
