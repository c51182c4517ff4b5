// GSharedMemory, a named block of memory that processes of the same user open by one name.
#pragma once
#include <cstdint>
#include <exception>
#include <string>

#include "libs/GCL/GString.h"

// Thrown by the GSharedMemory constructor when the block, its view or its lock cannot be had.
// Carries no data.
class GExSharedMemory : public std::exception {
public:
    const char* what() const noexcept override { return "GExSharedMemory"; }
};

// A block of dataSize bytes behind a 32-bit opener count, shared by every process of the user that
// opens the same name, guarded by a lock named after the block with "-Mutex" appended.
//
// Layout (kept for every program that opens the block): offset 0, 4 bytes: the opener count, 1
// from the process that created the block, one more for each process that opened it later,
// never decreased; offset 4, dataSize bytes: the data, laid out by the derived class.
//
// Names are per user: the block is a file mapped from the user's private runtime folder (mode
// 0700), named after the block made safe for the file system, so nobody else can make the name
// first. What is found there is checked: a file that is not a plain file of the user is replaced
// by a fresh block; one of the user's that was opened to others is closed again (mode 0600) and
// one that is too small is enlarged, both keeping what they hold. The lock is an advisory lock on
// a file beside it, which the kernel frees when its holder dies, so a killed process never blocks
// the next one. The block goes when the last process that holds it closes it or dies: a block
// left by processes that were all killed is made afresh by the next opener.
//
// The lock keeps processes apart, not threads: one object is used by one thread at a time.
class GSharedMemory {
public:
    // How long the constructor, lock and the destructor wait for the lock at most.
    static constexpr unsigned kLockWaitMs = 5000;

    // Opens the block of that name or creates it (created tells which); throws GExSharedMemory
    // when there is no runtime folder, or the block, its view or its lock cannot be had, or the
    // lock stays taken longer than kLockWaitMs.
    GSharedMemory(const GString& name, std::uint32_t dataSize);
    // Releases the lock file, the view and the block; the opener count is not changed.
    virtual ~GSharedMemory();
    GSharedMemory(const GSharedMemory&) = delete;
    GSharedMemory& operator=(const GSharedMemory&) = delete;

    // Takes the lock, waiting at most timeoutMs, and answers the data (4 bytes after the start of
    // the block); null when the wait ran out, and then nothing is held. Every read or write of the
    // data happens between lock and unlock.
    [[nodiscard]] void* lock(unsigned timeoutMs = kLockWaitMs);
    void unlock();
    // The block's name followed by "-Mutex".
    GString mutexName() const;
    // The path of the block's file: the runtime folder, the name made safe for the file system and
    // ".block"; "" when there is no runtime folder.
    static std::string systemName(const GString& name);

protected:
    int mapping = -1;        // the shared memory object
    int mutex = -1;          // the lock file that serialises every access
    void* view = nullptr;    // the mapped block: the counter, then the data
    std::uint32_t dataSize;
    GString name;
    bool created = false;    // this object made the block (derived blocks then set up their data)

private:
    // Held shared by every live object on the block, so that the last one can tell it is last.
    int holders = -1;
    void release();
};
