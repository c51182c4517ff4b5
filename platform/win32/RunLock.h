// A lock on a file in the runtime folder that one process holds for as long as it runs, so that
// others can tell whether it still lives: the kernel frees it when the holder ends or dies.
#pragma once
#include <string>

namespace pmwin32 {

class RunLock {
public:
    // The lock file "<runtime folder><name made safe>.run"; nothing is taken yet.
    explicit RunLock(const std::string& name);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock when nobody holds it, without waiting; true when this object holds it
    // (also when it did already). False when another process holds it or the file cannot be had.
    bool tryHold();
    bool held() const { return held_; }

private:
    std::string path_;
    int fd_ = -1;
    bool held_ = false;
};

} // namespace pmwin32
