// The usage log: named counters kept while the editor runs and stored in "crm.ini" with session
// stamps, version and system facts.
#pragma once
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GUsageLog.h"

#include <cstdint>
#include <map>

class GIniFile;

// Counting never touches the file; startSession adds the stored totals, endSession writes them.
class UserLogSrv : public GFileName, public GUsageLog {
public:
    // folder: where "crm.ini" lives, ending with "/".
    explicit UserLogSrv(const GFileName& folder);
    // Drops the counters of the run without writing them.
    ~UserLogSrv() override = default;
    UserLogSrv(const UserLogSrv&) = delete;
    UserLogSrv& operator=(const UserLogSrv&) = delete;

    // Adds 1 to the counter, making it with 1.
    void count(const GString& name) override;
    // Adds n, making the counter with n.
    void addCount(const GString& name, int32_t n);
    void setCount(const GString& name, int32_t value);
    // The counter's value in memory; 0 for one never counted.
    int32_t counter(const GString& name) const;

    // "crm.ini" in the log folder, for the caller to delete; null when there is no folder.
    GIniFile* openIni() const;

    // Adds the stored [Counters] to the counters of the run, stamps the first start when no stamp
    // is there and counts the start. False when "crm.ini" cannot be had or written.
    bool startSession();
    // Writes version, counters, system facts, the end stamp, the end count and the first-run date.
    // False when "crm.ini" cannot be had or a write fails; the counters stay as they are.
    bool endSession();

    // The local time as the log stamps it, "%H:%M:%S %d.%m.%Y".
    static GString timeStamp();

private:
    // Byte-wise order of the names: a name that is a prefix of another comes first.
    std::map<GString, int32_t> counters_;
};
