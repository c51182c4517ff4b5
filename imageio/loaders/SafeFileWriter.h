// Replacing a file safely: write a temporary file beside it, rename it over the target on success.
#pragma once
#include <string>

// A temporary file created exclusively (mode 0600, then the target's mode or the umask default)
// in the target's folder. commit() renames it over the target; without a commit the destructor
// removes it, so a failed write never touches an existing target.
class SafeFileWriter {
public:
    explicit SafeFileWriter(std::string target);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file (closed again, empty); false when it cannot be made.
    [[nodiscard]] bool begin();
    const std::string& tempName() const { return temp_; }
    // Syncs the temporary file and renames it over the target; false leaves the target unchanged.
    [[nodiscard]] bool commit();

private:
    std::string target_;
    std::string temp_;
    bool committed_ = false;
};
