// GTmpFileStream, a read-write stream on a fresh temporary file that disappears with the stream.
#pragma once
#include "libs/GCL/GFileStream.h"

// The files are named "~pictomender" + ten digits + ".tmp" and are created exclusively with mode
// 0600 in a folder of this run ("~pictomender-run-" and six characters) inside the user's folder
// in the temporary folder. The run holds that folder locked while it lives, so that the start-up
// sweep of another running instance leaves its files alone.
//
// A long undo history holds thousands of these streams; only the few used last keep their file
// open (kMaxOpenFiles), the others close it and open it again by name when they are next used, so
// the descriptors a process holds do not grow with the history. A stream is used by one thread at
// a time, and all of them by one thread (the document model's).
class GTmpFileStream : public GFileStream {
public:
    static constexpr int kMaxOpenFiles = 16;

    // Creates the file; throws GExFileStreamError when it cannot be made.
    GTmpFileStream();
    // Closes and deletes the file.
    ~GTmpFileStream() override;

    // The number of temporary streams whose file is open at present.
    static int openFileCount();

    // The user's folder for temporary files inside tempDirectory(), with trailing "/", made with
    // mode 0700 when missing and set to 0700 when it is the user's but more open. When its name is
    // taken by a link, by another user or by a file, a fresh private folder made for this process
    // serves instead. "" only when no folder can be made at all.
    static GFileName tempFolder();
    // A name in tempFolder() that no file has yet; "" when there is no usable folder.
    static GFileName createTempName();
    // Deletes the temporary files that earlier runs left behind: the user's own regular files
    // "~pictomender*" in tempFolder() that no living stream holds, and the folders of runs that
    // have ended with the files in them. Failures are ignored.
    static void deleteStaleFiles();

protected:
    bool acquireHandle() override;

private:
    struct Created {
        GFileName name;
        int fd;
    };
    explicit GTmpFileStream(Created created);
    static Created createFile();
    // Puts this stream last in the order of use and parks the least recently used open streams
    // beyond kMaxOpenFiles. The caller holds the lock of that order.
    void markUsed();
};
