// GTmpFileStream, a read-write stream on a fresh temporary file that disappears with the stream.
#pragma once
#include "libs/GCL/GFileStream.h"

// The files are named "~pictomender" + ten digits + ".tmp" and live in a folder of the user's own
// inside the temporary folder, created exclusively with mode 0600. While a stream lives its file
// is locked, so that the start-up sweep of another running instance leaves it alone.
class GTmpFileStream : public GFileStream {
public:
    // Creates the file; throws GExFileStreamError when it cannot be made.
    GTmpFileStream();
    // Closes and deletes the file.
    ~GTmpFileStream() override;

    // The user's folder for temporary files inside tempDirectory(), with trailing "/", made with
    // mode 0700 when missing and set to 0700 when it is the user's but more open. When its name is
    // taken by a link, by another user or by a file, a fresh private folder made for this process
    // serves instead. "" only when no folder can be made at all.
    static GFileName tempFolder();
    // A name in tempFolder() that no file has yet; "" when there is no usable folder.
    static GFileName createTempName();
    // Deletes the temporary files that earlier runs left behind: the user's own regular files
    // "~pictomender*" in tempFolder() that no living stream holds. Failures are ignored.
    static void deleteStaleFiles();

private:
    struct Created {
        GFileName name;
        int fd;
    };
    explicit GTmpFileStream(Created created);
    static Created createFile();
};
