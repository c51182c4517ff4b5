// The update block over the shared block of the foundation library.
#include "updater/AutoUpdateSharedData.h"

#include "libs/GCL/GSharedFields.h"

#include <utility>

namespace {

using Field = std::pair<std::uint32_t, GString AutoUpdateSharedData::Request::*>;
// Written in this order: program key, title, path, folder, address.
constexpr Field kTexts[] = {
    {AutoUpdateSharedData::kNameOffset, &AutoUpdateSharedData::Request::programName},
    {AutoUpdateSharedData::kTitleOffset, &AutoUpdateSharedData::Request::title},
    {AutoUpdateSharedData::kPathOffset, &AutoUpdateSharedData::Request::programPath},
    {AutoUpdateSharedData::kFolderOffset, &AutoUpdateSharedData::Request::programFolder},
    {AutoUpdateSharedData::kUrlOffset, &AutoUpdateSharedData::Request::url},
};

} // namespace

AutoUpdateSharedData::AutoUpdateSharedData() : GSharedRequest(kName, kDataSize) {}

bool AutoUpdateSharedData::read(Request& out)
{
    // Null when the lock was not taken; unlock is not called in that case.
    auto* data = static_cast<unsigned char*>(lock());
    if (!data)
        return false;
    bool ok = true;
    for (const Field& f : kTexts)
        ok = ok && sharedfields::readText(data + f.first, kTextField, out.*f.second);
    if (ok) {
        // The integers are read only when every text was read.
        out.window = sharedfields::readU32(data + kWindowOffset);
        // Stored as an unsigned 32-bit word and cast back, so 0xFFFFFFFF reads as -1.
        out.processId = std::int32_t(sharedfields::readU32(data + kPidOffset));
    }
    unlock();
    return ok;
}

bool AutoUpdateSharedData::write(const Request& request)
{
    // Every text is checked before the lock is taken, so text that is too long leaves the block
    // untouched.
    for (const Field& f : kTexts) {
        if (!sharedfields::fits(request.*f.second, kTextField))
            return false;
    }
    auto* data = static_cast<unsigned char*>(lock());
    if (!data)
        return false;
    for (const Field& f : kTexts)
        sharedfields::writeText(data + f.first, kTextField, request.*f.second);
    sharedfields::writeU32(data + kWindowOffset, request.window);
    sharedfields::writeU32(data + kPidOffset, std::uint32_t(request.processId));
    unlock();
    return true;
}
