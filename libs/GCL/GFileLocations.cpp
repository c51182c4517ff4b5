// The folder for each kind of written file, and seeding it from the shipped copies.
#include "libs/GCL/GFileLocations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "libs/GCL/GModule.h"
#include "platform/win32/UserFolders.h"

namespace fs = std::filesystem;

namespace {

// An XDG base folder: the variable when it holds an absolute path, else $HOME + fallback.
std::string baseFolder(const char* variable, const char* fallback) {
    const char* v = std::getenv(variable);
    if (v && v[0] == '/')
        return v;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return {};
    return std::string(home) + fallback;
}

// A folder the user may write and nobody else may: owned by the user, not writable by group or
// others (not even with the sticky bit, which still lets others add files such as a settings
// file of their making). Only such a program folder may hold the user's settings.
bool writableByUserAlone(const GFileName& folder) {
    struct stat st {};
    return !folder.isEmpty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// The per-user folder of the kind, whether it exists or not; empty when there is no base.
fs::path userFolderPath(GFileKind kind) {
    const std::string base = kind == GFileKind::Settings ? baseFolder("XDG_CONFIG_HOME", "/.config")
                                                         : baseFolder("XDG_DATA_HOME", "/.local/share");
    if (base.empty())
        return {};
    return fs::path(base) / "PictoMender";
}

} // namespace

GFileName userFileFolder(GFileKind kind) {
    const fs::path folder = userFolderPath(kind);
    if (folder.empty())
        return GFileName();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec)
            return GFileName();
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return GFileName::withTrailingSeparator(folder.string().c_str());
}

GFileName fileFolderFor(GFileKind kind, const GFileName& programFolder) {
    if (writableByUserAlone(programFolder))
        return GFileName::withTrailingSeparator(programFolder);
    return userFileFolder(kind);
}

GFileName fileFolderFor(GFileKind kind) { return fileFolderFor(kind, moduleFolder()); }

GFileName seededFilePath(const GFileName& folder, const GString& name, const GFileName& shippedFolder) {
    if (folder.isEmpty())
        return GFileName();
    const GFileName path(folder + name);
    std::error_code ec;
    const fs::path target(path.c_str());
    const fs::path shipped(std::string(GFileName::withTrailingSeparator(shippedFolder).c_str()) + name.c_str());
    if (!fs::exists(target, ec) && fs::exists(shipped, ec)) {
        fs::create_directories(target.parent_path(), ec);
        // Copy beside the target and rename, so that a half-made copy never passes as the file.
        const fs::path partial = target.string() + ".partial";
        fs::remove_all(partial, ec);
        fs::copy(shipped, partial, fs::copy_options::recursive, ec);
        if (!ec)
            fs::rename(partial, target, ec);
        if (ec)
            fs::remove_all(partial, ec);
    }
    return path;
}

GFileName filePathFor(GFileKind kind, const GString& name, const GFileName& programFolder) {
    const GFileName folder = fileFolderFor(kind, programFolder);
    if (folder.isEmpty())
        return GFileName();
    if (folder == GFileName::withTrailingSeparator(programFolder))
        return GFileName(folder + name);
    return seededFilePath(folder, name, programFolder);
}

GFileName plannedFilePathFor(GFileKind kind, const GString& name, const GFileName& programFolder) {
    if (writableByUserAlone(programFolder))
        return GFileName(GFileName::withTrailingSeparator(programFolder) + name);
    const fs::path folder = userFolderPath(kind);
    if (folder.empty())
        return GFileName();
    return GFileName(GFileName::withTrailingSeparator(folder.string().c_str()) + name);
}

GFileName filePathFor(GFileKind kind, const GString& name) { return filePathFor(kind, name, moduleFolder()); }

GFileName picturesFolder() { return GFileName(pmwin32::picturesDirectory().c_str()); }
