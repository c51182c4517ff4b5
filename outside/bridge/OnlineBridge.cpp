// The outside service bridge library of this installation: it attaches the editor and, asked for
// its services overview, says plainly that no online services are offered.
#include "outside/bridge/BridgeInterface.h"
#include "platform/win32/MessageBox.h"

namespace {

class OnlineBridge final : public IBridge {
public:
    bool attach(IBridgeListener* listener) override
    {
        if (!listener || listener_)
            return false;
        listener_ = listener;
        return true;
    }
    void detach(IBridgeListener* listener) override
    {
        if (listener == listener_)
            listener_ = nullptr;
    }
    void reserved3() override {}
    void reserved4() override {}
    void reserved5() override {}
    void showServicesOverview() override
    {
        pmwin32::messageBox({"PictoMender", "No online services are offered with this installation.",
                             pmwin32::MB_OK | pmwin32::MB_ICONINFORMATION});
    }

private:
    IBridgeListener* listener_ = nullptr;
};

} // namespace

extern "C" __attribute__((visibility("default"))) bool InstantiateBridge(IBridge** out)
{
    if (!out)
        return false;
    *out = new OnlineBridge;
    return true;
}

extern "C" __attribute__((visibility("default"))) void DeleteBridge(IBridge* bridge)
{
    delete bridge;
}
