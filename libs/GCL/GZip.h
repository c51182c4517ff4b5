// GZip, the zip archive writer, and getFileTime, the last-write time of a file.
#pragma once
#include <cstdint>

#include "libs/GCL/GString.h"
#include "platform/win32/SystemTime.h"

// Writes one zip archive at a time: opens (or creates) it, adds files one by one under names
// relative to a root folder, and closes it. Entries are deflated by minizip at the set level.
//
// An archive that replaces a file is written beside it under a fresh name and put in its place by
// close only when the archive was completed, so a failed write leaves the old file as it was.
// Entry names use "/" between folders and never climb out of the folder they are unpacked into:
// a name with a ".." component or an absolute one is refused.
class GZip {
public:
    // Sets the library's default level and, when a path is given, opens it (see open); a failed
    // open leaves the object closed without a word.
    explicit GZip(const char* archivePath = nullptr, const char* rootFolder = nullptr, bool append = false);
    // Closes the archive (see close).
    virtual ~GZip();
    GZip(const GZip&) = delete;
    GZip& operator=(const GZip&) = delete;

    // 0 to 9 set that level; 255 sets the library's default; any other value answers false and
    // leaves the level as it was.
    [[nodiscard]] bool setCompressionLevel(std::uint8_t level);

    // Closes what was open, then opens the archive at path (relative to the current folder when
    // not absolute); with append set and the file there, entries are added to it, else it is
    // created or replaced. The root folder becomes the given one with a trailing "/", stays empty
    // when given empty, and is the archive's own folder when none is given. False when the path
    // is null, empty or a folder, or the archive cannot be made.
    [[nodiscard]] bool open(const char* archivePath, const char* rootFolder = nullptr, bool append = false);

    // Adds the file at path (relative to the root folder when not absolute) with its last-write
    // time. Its name in the archive: with flatten, the bare file name; else an absolute path
    // less the root folder it must begin with, or the relative path with "." components
    // dropped. False, and the archive still open, when no archive is open, the name would hold a
    // ".." component or be absolute or empty, the file is not a plain file that can be read, or
    // the entry could not be written whole (what was written of it stays).
    [[nodiscard]] bool addFile(const char* path, bool flatten = false);

    // Completes the archive and puts it in place; forgets the root folder. True when nothing was
    // open or everything succeeded; false (and the file it was to replace untouched) otherwise.
    bool close();

    // A relative path with the root folder (and a "/" when needed) in front; an absolute one as
    // it is.
    GString makeAbsolutePath(const char* path) const;

    const GString& rootFolder() const { return root; }
    // -1 for the library's default, else 0 to 9.
    int compressionLevel() const { return level; }

private:
    void* archive = nullptr;   // the open minizip archive
    GString root;              // empty, or ending with "/"
    int level = -1;
    GString target;            // the archive's full path
    GString scratch;           // the file written until close puts it at target
};

// Clears out; false when the path does not exist; else out holds the file's last-write time
// (converted to local time when local is set, else UTC) and the answer is true.
[[nodiscard]] bool getFileTime(const char* path, SYSTEMTIME& out, bool local);
