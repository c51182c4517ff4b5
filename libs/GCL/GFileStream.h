// GFileStream, a stream over a file, and its open-failure exception.
#pragma once
#include <exception>

#include "libs/GCL/GFileIdentity.h"
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GStream.h"

// Thrown by the GFileStream constructor when the file cannot be opened. Carries no data.
class GExFileStreamError : public std::exception {
public:
    const char* what() const noexcept override { return "GExFileStreamError"; }
};

// An unbuffered stream over a regular file: each read and write is one system call at the stream's
// own position (a seek makes none), so readers move data in blocks. Positions are 32-bit; a file
// position beyond 2 GiB cannot be reached.
class GFileStream : public GStream {
public:
    // Open modes: 0 open an existing file, 1 create a new file (fails when it exists), 2 open or
    // create, 3 open or create and empty it. Access: 1 write only, 2 read and write, any other
    // value read only; modes 1 and 3 with access 0 open for reading and writing. Throws
    // GExFileStreamError when the file cannot be opened (or is not a regular file).
    GFileStream(const GFileName& name, int openMode, uint8_t accessMode);
    ~GFileStream() override;

    // false when already closed or when closing fails.
    bool close();
    // Closes, then deletes the file; answers whether the deletion succeeded.
    bool closeAndDelete();

    [[nodiscard]] bool seek(int32_t offset, int origin) override;
    int32_t tell() override { return position; }
    int getByte() override;
    int putByte(int value) override;
    int32_t read(void* buffer, int32_t count) override;
    // Clears the end flag. A write that is short or fails sets the error flag.
    int32_t write(const void* buffer, int32_t count) override;
    // Seeks to size and cuts or extends the file there; the position is left at size.
    [[nodiscard]] bool setSize(int32_t size) override;
    // The open failed, or a write was short or failed.
    bool hasError() override { return openFailed || writeFailed; }
    bool isEof() override { return atEnd; }
    // Asks the system to write the file's data to disk.
    bool flush() override;

    const GFileName& fileName() const { return name; }
    // The file as it was when this stream opened it by its name (unknown for a descriptor taken
    // over).
    const GFileIdentity& identity() const { return opened; }

protected:
    // For streams that open their file themselves (the temporary-file stream): takes an open
    // descriptor.
    GFileStream(const GFileName& name, int fd, uint8_t accessMode, bool adopt);

    // Called before every use of the descriptor; false fails the operation. A stream that parks
    // its descriptor opens the file again here.
    virtual bool acquireHandle() { return handle >= 0; }
    bool hasHandle() const { return handle >= 0; }
    bool isParked() const { return parked; }
    // Closes the descriptor but keeps the name and the position, so that the stream can go on
    // after reopenHandle.
    void parkHandle();
    // Opens the parked file again by its name, read and write; false when it is gone or is no
    // longer the file that was parked.
    bool reopenHandle();

private:
    bool closeHandle(bool flushFirst);

    GFileName name;
    GFileIdentity opened;
    int handle = -1;
    bool parked = false;
    // The parked file's identity: a file made again under the name may reuse the inode number,
    // but not also the size and the time of the last change.
    uint64_t parkedDevice = 0;
    uint64_t parkedInode = 0;
    int64_t parkedSize = 0;
    int64_t parkedChangeSeconds = 0;
    int64_t parkedChangeNanoseconds = 0;
    int32_t position = 0;
    bool openFailed = false;
    bool atEnd = false;
    bool writeFailed = false;
};
