// Folders, file tests and deleting files over POSIX.
#include "libs/GCL/GSysUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "libs/GCL/GFileStream.h"
#include "libs/GCL/GModule.h"
#include "platform/win32/SystemFacts.h"

extern char** environ;

GFileName currentDirectory() {
    // getcwd fails when the folder's path does not fit in these kMaxPath + 1 bytes, which gives ""
    // like any other failure.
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
    // An empty TMPDIR counts as unset.
    GFileName dir((env && *env) ? env : "/tmp");
    if (dir.length() == 0 || dir.length() > kMaxPath)
        return GFileName("");
    dir.ensureTrailingSeparator();
    return dir;
}

GFileName windowsDirectory() {
    return moduleFolder();
}

GFileName systemDirectory() {
    return moduleFolder();
}

bool fileExists(const GString& path) {
    struct stat st;
    // stat follows symbolic links: a link to a file counts as a file and a dangling link as
    // missing; devices and pipes count as files too.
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
        // Opening or seeking may throw; every such error answers -1 like a failed seek.
        return -1;
    }
}

bool deleteFile(const GString& path) {
    // unlink removes no folder, so a folder path answers false; a symbolic link is removed itself,
    // not its target.
    return path.length() > 0 && ::unlink(path.c_str()) == 0;
}

namespace {

// Splits a command line into arguments: blanks separate, double quotes group, a quote inside
// quotes is written twice or as \".
std::vector<std::string> splitArguments(const GString& line) {
    // Example: say "x ""y"" z" \"q gives say, then x "y" z, then "q.
    std::vector<std::string> args;
    std::string current;
    bool inArg = false, quoted = false;
    const char* p = line.c_str();
    for (int32_t i = 0; i < line.length(); ++i) {
        const char c = p[i];
        if (c == '"') {
            if (quoted && i + 1 < line.length() && p[i + 1] == '"') {
                current += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
            // A quote marks an argument as begun, so "" alone yields one empty argument.
            inArg = true;
        } else if (c == '\\' && i + 1 < line.length() && p[i + 1] == '"') {
            current += '"';
            ++i;
            inArg = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            // Only a begun argument is pushed, so runs of blanks yield no empty arguments.
            if (inArg)
                args.push_back(current);
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg)
        args.push_back(current);
    return args;
}

bool isExecutableFile(const GString& file) {
    struct stat st;
    // Only a regular file (after following links) with execute permission for the process
    // qualifies; folders never do.
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

} // namespace

pid_t spawn(const std::vector<std::string>& args, bool usePath, int* error, const std::vector<int>& inherit,
            const std::string& executable) {
    if (args.empty()) {
        if (error)
            *error = EINVAL;
        return -1;
    }
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The inherited descriptors go first to numbers above all of them and then down to 3, 4, ...,
    // so that no move overwrites one still to be moved; everything from 3 + count up is closed.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // Example: inherit {5, 3} gives above = 6; 5 goes to 6 and 3 to 7, then 6 to 3 and 7 to 4, and
    // 5 and up are closed. Moving 5 straight to 3 would have overwritten 3 before it reached 4.
    const int count = int(inherit.size());
    // above starts at 3 + count so that the temporary numbers also lie above every final target 3
    // .. 2 + count.
    int above = 3 + count;
    for (int fd : inherit)
        above = std::max(above, fd + 1);
    for (int i = 0; i < count; ++i)
        ::posix_spawn_file_actions_adddup2(&actions, inherit[std::size_t(i)], above + i);
    for (int i = 0; i < count; ++i)
        ::posix_spawn_file_actions_adddup2(&actions, above + i, 3 + i);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3 + count);

    pid_t pid = -1;
    const char* file = executable.empty() ? argv[0] : executable.c_str();
    // posix_spawn and posix_spawnp return the error number instead of setting errno; it is stored
    // even on success, as 0.
    const int rc = usePath ? ::posix_spawnp(&pid, file, &actions, nullptr, argv.data(), environ)
                           : ::posix_spawn(&pid, file, &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error)
        *error = rc;
    return rc == 0 ? pid : -1;
}

int waitForExit(pid_t pid) {
    int status = 0;
    // A wait interrupted by a signal is restarted; any other error, such as a pid that is not a
    // child, answers -1.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return -1;
}

void reapLater(pid_t pid) {
    // The detached thread holds nothing but the pid, so it may outlive the caller; the exit code
    // it gets is dropped.
    std::thread([pid] { waitForExit(pid); }).detach();
}

bool runProgram(const GString& file, const GString& parameters, bool wait, int* exitCode) {
    if (file.length() == 0)
        return false;
    pid_t pid = -1;
    if (isExecutableFile(file)) {
        std::vector<std::string> args{file.c_str()};
        for (std::string& a : splitArguments(parameters))
            args.push_back(std::move(a));
        int error = 0;
        // With usePath false the file is started by the path as given, relative to the current
        // folder.
        pid = spawn(args, false, &error);
        // Execute bits alone do not make a program (every file on a FAT memory card has them):
        // what the system cannot run is a document after all.
        if (pid < 0 && error != ENOEXEC)
            return false;
    } else if (!fileExists(file) && file.find("://") < 0 && file.left(7).compareNoCase("mailto:") != 0) {
        // A missing file is a failure, as the shell reports it; addresses have no file.
        return false;
    }
    // Reached with pid -1 for an existing non-executable file, a text containing "://", a text
    // starting with "mailto:" in any case, or an executable the system refused with ENOEXEC.
    if (pid < 0) {
        // A document: its handler opens it; parameters have no meaning for a document.
        pid = spawn({"xdg-open", file.c_str()}, true);
        if (pid < 0)
            return false;
    }
    if (wait) {
        // A child ended by a signal stores -1, yet runProgram still answers true since the child
        // did start.
        const int code = waitForExit(pid);
        if (exitCode)
            *exitCode = code;
    } else {
        reapLater(pid);
    }
    return true;
}

void shellOpen(const GString& target) {
    if (target.length() == 0)
        return;
    // The target is one argument of xdg-open: no shell interprets it.
    const pid_t pid = spawn({"xdg-open", target.c_str()}, true);
    if (pid >= 0)
        reapLater(pid);
}

int windowsVersionFor(int platformId, int major, int minor, int build) {
    // Only the low 16 bits of build are compared: 0x10A28 is taken as 0xA28, which is 2600.
    build &= 0xffff;
    if (platformId == 1) {
        if (major == 4 && minor == 0)
            return 10;
        if (major == 4 && minor == 10 && build == 1998)
            return 20;
        if (major == 4 && minor == 10 && build == 2222)
            return 30;
        if (major == 4 && minor == 90)
            return 40;
    }
    // The NT checks ignore the platform except for 4.0: (1, 4, 0, x) already answered 10 above,
    // while (1, 4, 10, 1999) falls through every case to 0.
    if (major == 3 && minor == 51)
        return 50;
    if (platformId == 2 && major == 4 && minor == 0)
        return 60;
    if (major == 5 && minor == 0)
        return 70;
    if (major == 5 && minor == 1)
        return build == 2600 ? 80 : 90;
    return 0;
}

int windowsVersion() {
    return 0;
}

GString windowsVersionName(int id) {
    switch (id) {
    case 10: return "Win95";
    case 20: return "Win98";
    case 30: return "Win98SE";
    case 40: return "WinME";
    case 50: return "WinNT351";
    case 60: return "WinNT4";
    case 70: return "Win2000";
    case 80: return "WinXP";
    case 90: return "Win.NetServer";
    default: return "Unknown";
    }
}

GPoint cursorPosition() {
    int x = 0, y = 0;
    pmwin32::cursorPosition(x, y);
    return GPoint(x, y);
}

GSize screenSize() {
    int w = 0, h = 0;
    pmwin32::screenSize(w, h);
    return GSize(w, h);
}

int monitorCount() {
    int n = 1;
    // n is used only when the call answers true; otherwise the answer is 1 whatever n holds.
    return pmwin32::monitorCount(n) ? n : 1;
}

GSize workAreaSize() {
    int w = 0, h = 0;
    pmwin32::workAreaSize(w, h);
    return GSize(w, h);
}
