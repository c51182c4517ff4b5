// The news panel of the main window's tool bar: an 86 x 17 window that the outside news-feed host
// library fills, and the editor's answers to the clicks it reports.
#pragma once
#include "libs/GCL/GString.h"
#include "libs/GUI/GcComponent.h"
#include "outside/nfchost/NFCHostInterface.h"

#include <memory>
#include <vector>

class GLibrary;

// The owner's side: the main window opens help and runs the update hand-over.
class GcNFCListener {
public:
    virtual ~GcNFCListener() = default;
    virtual void openHelp() = 0;
    virtual void runAutoUpdate() = 0;
};

class GcNFC : public INFCHostListener, public GcComponent {
public:
    GcNFC(GcComponent* owner, const GString& feedAddress, const GString& installDate, const GString& productPath,
          GcNFCListener* listener);
    // Detaches from the host, closes and frees it, then unloads its library.
    ~GcNFC() override;

    // Loads the host library from the program folder, hands it the stored item states (only when
    // they all parse), attaches and starts it. False when any of it fails; the panel stays empty
    // and a host that was made is let go again (detached only when it was attached).
    bool connect(const GString& itemStates);
    // The host's item states as "item,state;item,state"; "" without a host.
    GString itemStates() const;

    // "3,1;7,0" gives two pairs; false (and no pairs) unless every piece gives two numbers.
    static bool parseItemStates(const GString& text, std::vector<NFCItemState>& pairs);
    static GString formatItemStates(const NFCItemState* pairs, int count);
    // Only web addresses are handed to the desktop from a news item.
    static bool isWebAddress(const char* text);

    // The host's calls.
    void dataReceived(const std::uint8_t* flags) override;
    void itemAction(const NFCItemRecord* item) override;
    void notify(std::int32_t a, std::int32_t b) override;
    void fillTexts(NFCTextRecord* record) override;

private:
    // Detaches (when attached), closes (when started) and deletes the host.
    void forgetHost();

    std::unique_ptr<GLibrary> library_;
    GString feedAddress_;
    GString installDate_;
    GString productPath_;
    INFCHost* host_ = nullptr;
    bool attached_ = false;
    bool started_ = false;
    // The item states handed to the host, and the pointer to them whose address it got: the
    // panel owns both until the host is deleted.
    std::vector<NFCItemState> givenStates_;
    const NFCItemState* givenStatesData_ = nullptr;
    GcNFCListener* listener_;
    NFCStartRecord start_{};
};
