// The upgrade block over the shared block of the foundation library.
#include "upnotice/UpNoticeSharedData.h"

#include "libs/GCL/GSharedFields.h"


// Block kName with 1032 data bytes: the path field at 0..1023, the window at 1024 and the mode at
// 1028.
UpNoticeSharedData::UpNoticeSharedData() : GSharedRequest(kName, kDataSize) {}

bool UpNoticeSharedData::read(GString& programPath, std::uint32_t& window, std::int32_t& mode)
{
    auto* data = static_cast<unsigned char*>(lock());
    if (!data)
        return false;
    // Window and mode are read only when the path ended inside its field. Otherwise they keep the
    // caller's values.
    const bool ok = sharedfields::readText(data, kTextField, programPath);
    if (ok) {
        window = sharedfields::readU32(data + kWindowOffset);
        mode = std::int32_t(sharedfields::readU32(data + kModeOffset));
    }
    // Unlocked on both outcomes once the lock was held.
    unlock();
    return ok;
}

bool UpNoticeSharedData::write(const GString& programPath, std::uint32_t window, std::int32_t mode)
{
    // Checked before locking, so a path that is too long never takes the lock or touches the
    // block.
    if (!sharedfields::fits(programPath, kTextField))
        return false;
    auto* data = static_cast<unsigned char*>(lock());
    if (!data)
        return false;
    sharedfields::writeText(data, kTextField, programPath);
    sharedfields::writeU32(data + kWindowOffset, window);
    // Stored as its 32-bit pattern and cast back by read, so -1 round-trips through 0xFFFFFFFF.
    sharedfields::writeU32(data + kModeOffset, std::uint32_t(mode));
    unlock();
    return true;
}
