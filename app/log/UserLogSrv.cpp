// The usage log and its file "crm.ini".
#include "app/log/UserLogSrv.h"

#include "app/Core.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GMemoryStatus.h"
#include "libs/GCL/GModule.h"
#include "libs/GCL/GSysUtils.h"
#include "libs/GCL/GTime.h"
#include "libs/GUI/GuiContext.h"

#include <memory>
#include <vector>

namespace {

// Keeps usage counters in memory and merges them with "crm.ini" in the log folder. startSession
// adds the stored counters into the in-memory ones and counts the start, and the program's
// counting calls add to them during the run. endSession writes everything back together with
// program and system facts and the end count. Without a preceding startSession, each written
// counter holds only this session's count.
GString decimal(int64_t value)
{
    GString text;
    text.format("%lld", static_cast<long long>(value));
    return text;
}

} // namespace

// An empty folder means no file, so both session calls answer false.
UserLogSrv::UserLogSrv(const GFileName& folder) : GFileName(folder)
{
}

void UserLogSrv::count(const GString& name)
{
    addCount(name, 1);
}

void UserLogSrv::addCount(const GString& name, int32_t n)
{
    // Wraps like the 32-bit counter it is rather than overflowing.
    int32_t& value = counters_[name];
    // The addition wraps: 2147483647 plus 1 gives -2147483648.
    value = static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(n));
}

void UserLogSrv::setCount(const GString& name, int32_t value)
{
    counters_[name] = value;
}

int32_t UserLogSrv::counter(const GString& name) const
{
    const auto it = counters_.find(name);
    // find is used so an unknown name reads 0 without creating an entry.
    return it == counters_.end() ? 0 : it->second;
}

GIniFile* UserLogSrv::openIni() const
{
    // The caller owns the returned file.
    if (isEmpty())
        return nullptr;
    return new GIniFile(GFileName(withTrailingSeparator(*this) + "crm.ini"));
}

GString UserLogSrv::timeStamp()
{
    // For example "14:05:09 31.12.2024", hours first and the date day-first.
    return GTime::now().format("%H:%M:%S %d.%m.%Y");
}

bool UserLogSrv::startSession()
{
    const std::unique_ptr<GIniFile> ini(openIni());
    if (!ini)
        return false;
    // One reading of the section, however many counters it holds, and none of them left out.
    std::vector<GIniFile::Entry> stored;
    ini->readSection("Counters", stored);
    for (const GIniFile::Entry& entry : stored) {
        int value = 0;
        (void)entry.value.toLong(value);
        // Added rather than set, so counts made before the session started are kept.
        addCount(entry.key, value);
    }
    std::vector<GIniFile::Entry> writes;
    // StartSession is written only when absent, so it keeps the very first start.
    if (ini->readString("SESSIONS", "StartSession", "").isEmpty())
        writes.push_back({"SESSIONS", "StartSession", timeStamp()});
    const int32_t starts = ini->readInt("SESSION", "StartCount", 0);
    // The sum is taken in 64 bits so a stored maximum does not overflow before it is written as
    // text.
    writes.push_back({"SESSION", "StartCount", decimal(int64_t(starts) + 1)});
    return ini->writeStrings(writes);
}

bool UserLogSrv::endSession()
{
    const std::unique_ptr<GIniFile> ini(openIni());
    if (!ini)
        return false;
    // Everything goes in one safe rewrite of the file.
    std::vector<GIniFile::Entry> writes;
    writes.reserve(counters_.size() + 12);
    auto write = [&](const char* section, const GString& key, const GString& value) {
        writes.push_back({section, key, value});
    };
    const GString title = guiContext().productTitle(true, true);
    write("VERSION", "Name", title);
    write("VERSION", "ProgramFullName", title);
    write("VERSION", "Number", fileVersionText(4));
    write("VERSION", "ProgramKey", theCore ? theCore->progName() : GString());
    for (const auto& [name, value] : counters_)
        write("Counters", name, decimal(value));
    write("SYSTEM", "OS", windowsVersionName(windowsVersion()));
    const GSize screen = screenSize();
    GString screenText;
    screenText.format("%dx%d", screen.width, screen.height);
    write("SYSTEM", "Screen", screenText);
    write("SYSTEM", "Monitors", decimal(monitorCount()));
    // Bytes shifted right by 20 give whole megabytes.
    write("SYSTEM", "RAM", decimal(static_cast<int64_t>(GMemoryStatus().totalPhysical >> 20)));
    const GString now = timeStamp();
    write("SESSIONS", "EndSession", now);
    const int32_t ends = ini->readInt("SESSION", "EndCount", 0);
    write("SESSION", "EndCount", decimal(int64_t(ends) + 1));
    // The first-run date comes from the user settings, else the first StartSession, else now.
    GString firstRun;
    if (const std::unique_ptr<GIniFile> user(guiContext().openUserIni()); user)
        firstRun = user->readString("Statistics", "FirstRunDate", "");
    if (firstRun.isEmpty())
        firstRun = ini->readString("SESSIONS", "StartSession", "");
    if (firstRun.isEmpty())
        firstRun = now;
    write("SESSIONS", "StartSessionFirst", firstRun);
    return ini->writeStrings(writes);
}
