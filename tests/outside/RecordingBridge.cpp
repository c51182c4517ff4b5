// A bridge library for the tests: records the editor's calls in order and answers attach as told.
#include "outside/bridge/BridgeInterface.h"

#include <cstring>
#include <string>

#define PM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string& callLog()
{
    static std::string log;
    return log;
}
bool attachAnswer = true;

class RecordingBridge final : public IBridge {
public:
    bool attach(IBridgeListener* listener) override
    {
        // The editor's heap must serve what the library asks of it.
        void* memory = listener ? listener->allocate(32) : nullptr;
        if (memory) {
            std::memset(memory, 0x5A, 32);
            listener->release(memory);
        }
        callLog() += memory ? "attach;" : "attach-no-memory;";
        return attachAnswer;
    }
    void detach(IBridgeListener*) override { callLog() += "detach;"; }
    void reserved3() override { callLog() += "slot3;"; }
    void reserved4() override { callLog() += "slot4;"; }
    void reserved5() override { callLog() += "slot5;"; }
    void showServicesOverview() override { callLog() += "overview;"; }
};

} // namespace

PM_EXPORT bool InstantiateBridge(IBridge** out)
{
    callLog() += "instantiate;";
    *out = new RecordingBridge;
    return true;
}

PM_EXPORT void DeleteBridge(IBridge* bridge)
{
    callLog() += "delete;";
    delete bridge;
}

// The calls so far; reset empties the record and sets the answer of attach.
PM_EXPORT const char* RecordingBridgeLog()
{
    return callLog().c_str();
}

PM_EXPORT void RecordingBridgeReset(bool answerAttach)
{
    callLog().clear();
    attachAnswer = answerAttach;
}
