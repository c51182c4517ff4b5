// A news-feed host library for the tests: records the panel's calls and hands the test the
// listener it was given, so the test can call the panel as the host would.
#include "tests/outside/RecordingHosts.h"

#define PM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Record = NFCHostRecord;

// Every export and every RecordingHost share this one record, which stays in place between hosts
// for as long as the library is loaded.
Record& record()
{
    static Record r;
    return r;
}

std::string text(const char* t)
{
    // A null text is kept as "(null)", so the test can tell it apart from an empty string.
    return t ? t : "(null)";
}

class RecordingHost final : public INFCHost {
public:
    int initialise(const NFCStartRecord* start) override
    {
        Record& r = record();
        r.log += "initialise;";
        if (start) {
            // The struct copy still points at the caller's texts, so the loop below also keeps
            // them as strings the test can read after the call returns.
            r.start = *start;
            const char* texts[6] = {start->feedAddress,    start->bitmapFolder, start->hostSettingsName,
                                    start->newsSettingsName, start->installDate,  start->productPath};
            for (int i = 0; i < 6; ++i)
                r.startTexts[i] = text(texts[i]);
        }
        return r.initialiseAnswer;
    }
    void close() override { record().log += "close;"; }
    void reserved3() override {}
    void reserved4() override {}
    void request(std::int32_t what) override { record().log += "request" + std::to_string(what) + ";"; }
    void reserved6() override {}
    void reserved7() override {}
    void reserved8() override {}
    int readItemStates(const NFCItemState** states) override
    {
        *states = record().stored.data();
        return int(record().stored.size());
    }
    void setItemStates(const NFCItemState* const* states, int count) override
    {
        record().log += "setItemStates;";
        // Copies count items from the array that *states points at; givenAt keeps the caller's
        // double pointer so the test can read through it later, as a host may.
        record().given.assign(*states, *states + count);
        record().givenAt = states;
        record().givenCount = count;
    }
    void reserved11() override {}
    int newItemCount(const std::int32_t* kind) override
    {
        // Kinds 1 to 3 index newItems directly, leaving slot 0 unused; a null kind or one outside
        // that range gives 0.
        return kind && *kind >= 1 && *kind <= 3 ? record().newItems[*kind] : 0;
    }
    bool attach(INFCHostListener* listener) override
    {
        record().log += "attach;";
        record().listener = listener;
        return record().attachAnswer;
    }
    void detach(INFCHostListener* listener) override
    {
        // The listener is cleared whether or not it matches, but a mismatch is logged as
        // detach-other.
        record().log += listener == record().listener ? "detach;" : "detach-other;";
        record().listener = nullptr;
    }
};

} // namespace

PM_EXPORT int InstantiateNFCHost(INFCHost** out)
{
    record().log += "instantiate;";
    // A nonzero answer is returned as the failure code without creating a host, and *out is left
    // as it was.
    if (record().instantiateAnswer != 0)
        return record().instantiateAnswer;
    *out = new RecordingHost;
    return 0;
}

PM_EXPORT void DeleteNFCHost(INFCHost** host)
{
    record().log += "delete;";
    // The caller's pointer is set to null after the delete.
    delete *host;
    *host = nullptr;
}

// The test's handle on the record; it lives as long as the library stays loaded.
PM_EXPORT NFCHostRecord* RecordingNFCHostRecord()
{
    return &record();
}
