// The news panel and its host library.
#include "app/bridge/GcNFC.h"

#include "app/Core.h"
#include "app/log/UserLogSrv.h"
#include "libs/GCL/GLibrary.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "libs/GUI/GuiContext.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/LinkOpener.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Drives the news-feed host library for the panel. connect loads the library, makes the host,
// hands it the stored item states and a start record pointing at the panel's own strings, then
// attaches and initialises it. The host then calls back through dataReceived, itemAction, notify
// and fillTexts. Clicks become usage counts and, for web addresses, update commands and help,
// calls to the desktop or the listener. forgetHost undoes attach, start and creation in reverse
// order and must run before the library is unloaded, as the destructor does. itemStates reads the
// host's pairs back as text for storing.
constexpr int kNewsUpdatedText = 50395;
constexpr int kNoNewsText = 50396;
constexpr const char* kBitmapFolder = "Bitmaps/tvgui.4.0/";
constexpr const char* kHostSettingsName = "NFCHostDlg_DLL.ini";
constexpr const char* kNewsSettingsName = "NewsFeedControlDlg.ini";
// More pairs than any feed keeps; a host answering more is not believed.
constexpr int kMaxItemStates = 65536;

// Counting goes through the core's usage log and is dropped silently while the core or its log is
// absent.
void count(const char* name)
{
    if (theCore && theCore->userLogSrv)
        theCore->userLogSrv->count(name);
}

void addCount(const char* name, int n)
{
    if (theCore && theCore->userLogSrv)
        theCore->userLogSrv->addCount(name, n);
}

} // namespace

GcNFC::GcNFC(GcComponent* owner, const GString& feedAddress, const GString& installDate, const GString& productPath,
             GcNFCListener* listener)
    : GcComponent(owner), feedAddress_(feedAddress), installDate_(installDate), productPath_(productPath),
      listener_(listener)
{
    setFixedSize(GSize(86, 17));
}

GcNFC::~GcNFC()
{
    forgetHost();
    library_.reset();
}

void GcNFC::forgetHost()
{
    // Without a loaded library there is no delete function to call, so nothing is torn down.
    if (!library_ || !library_->isLoaded() || !host_)
        return;
    if (attached_) {
        host_->detach(this);
        attached_ = false;
    }
    if (started_) {
        host_->close();
        started_ = false;
    }
    // remove gets the address of host_, so the library may clear the pointer itself; it is cleared
    // below in any case.
    if (auto remove = reinterpret_cast<DeleteNFCHostFn>(library_->symbol(kDeleteNFCHostName)))
        remove(&host_);
    host_ = nullptr;
}

bool GcNFC::parseItemStates(const GString& text, std::vector<NFCItemState>& pairs)
{
    pairs.clear();
    const GStringVector pieces = text.split(";");
    std::vector<NFCItemState> read;
    for (const GString& piece : pieces) {
        unsigned item = 0, state = 0;
        // A piece that does not start with two numbers fails the whole text: "3,1;7,0" gives
        // {3,1},{7,0}, while "3;7,0" fails at the first piece.
        if (std::sscanf(piece.c_str(), "%u,%u", &item, &state) != 2)
            return false;
        read.push_back({item, state});
    }
    if (read.empty())
        return false;
    // pairs is filled only once every piece parsed, so a failure leaves it as cleared above.
    pairs = std::move(read);
    return true;
}

GString GcNFC::formatItemStates(const NFCItemState* pairs, int count)
{
    GString text;
    // A null array or a count of 0 or less gives ""; {3,1},{7,0} gives "3,1;7,0", with ";" only
    // between pairs.
    for (int i = 0; pairs && i < count; ++i) {
        GString pair;
        pair.format("%u,%u", pairs[i].item, pairs[i].state);
        if (i > 0)
            text += ";";
        text += pair;
    }
    return text;
}

bool GcNFC::connect(const GString& itemStates)
{
    // A second connect while a host exists is refused rather than replacing the host.
    if (host_)
        return false;
    library_ = std::make_unique<GLibrary>(GFileName(GFileName::withTrailingSeparator(guiContext().folder()) + kNFCHostLibraryName));
    if (!library_->isLoaded())
        return false;
    auto instantiate = reinterpret_cast<InstantiateNFCHostFn>(library_->symbol(kInstantiateNFCHostName));
    INFCHost* made = nullptr;
    // The host's instantiate function answers 0 for success. On failure the library stays loaded
    // until the next connect or the destructor.
    if (!instantiate || instantiate(&made) != 0 || !made)
        return false;
    host_ = made;

    // The host draws into the panel's window handle, which is 0 while the panel has no host
    // window.
    start_.panelWindow = getHost() ? static_cast<std::uintptr_t>(getHost()->Handle()) : 0;
    // These pointers point into the panel's members and constants, so they stay valid for the
    // panel's life; start_ is a member for the same reason.
    start_.feedAddress = feedAddress_.c_str();
    start_.bitmapFolder = kBitmapFolder;
    start_.hostSettingsName = kHostSettingsName;
    start_.newsSettingsName = kNewsSettingsName;
    start_.installDate = installDate_.c_str();
    start_.productPath = productPath_.c_str();

    // The pairs and the pointer to them stay with the panel for as long as the host lives: the
    // host may read them after this call.
    std::vector<NFCItemState> pairs;
    if (parseItemStates(itemStates, pairs)) {
        givenStates_ = std::move(pairs);
        givenStatesData_ = givenStates_.data();
        host_->setItemStates(&givenStatesData_, static_cast<int>(givenStates_.size()));
    }
    attached_ = host_->attach(this);
    // Initialise is asked only after a successful attach, and 0 means started.
    started_ = attached_ && host_->initialise(&start_) == 0;
    if (!started_) {
        // A host that did not start is let go at once: nothing asks it anything later.
        forgetHost();
        return false;
    }
    return true;
}

GString GcNFC::itemStates() const
{
    if (!host_)
        return GString();
    const NFCItemState* pairs = nullptr;
    const int n = host_->readItemStates(&pairs);
    // A null array, or a count outside 1..kMaxItemStates, gives "" rather than reading that many
    // pairs.
    if (!pairs || n <= 0 || n > kMaxItemStates)
        return GString();
    return formatItemStates(pairs, n);
}

bool GcNFC::isWebAddress(const char* text)
{
    return text && (strncasecmp(text, "http://", 7) == 0 || strncasecmp(text, "https://", 8) == 0) &&
           pmvcl::isOpenableLink(text);
}

void GcNFC::dataReceived(const std::uint8_t* flags)
{
    // Nothing happens unless the feed-read flag is set.
    if (!flags || !(*flags & kNFCFeedRead))
        return;
    // Every news bit must be set; any one missing reports no news.
    if ((*flags & kNFCNewsBits) != kNFCNewsBits) {
        messageBox(LoadRStr(kNoNewsText), 0, 1, false);
        return;
    }
    messageBox(LoadRStr(kNewsUpdatedText), 0, 1, false);
    if (!host_)
        return;
    // newItemCount takes a pointer to the kind, so the kinds are held in named locals.
    const std::int32_t sales = NFCItemRecord::Sales, update = NFCItemRecord::Update, workshop = NFCItemRecord::Workshop;
    addCount("NFCSalesReceived", host_->newItemCount(&sales));
    addCount("NFCUpdateReceivwed", host_->newItemCount(&update));
    addCount("NFCWorkshopReceivwed", host_->newItemCount(&workshop));
}

void GcNFC::itemAction(const NFCItemRecord* item)
{
    if (!item)
        return;
    switch (item->kind) {
    case NFCItemRecord::Workshop: count("NFCWorkshopClicks"); break;
    case NFCItemRecord::Update: count("NFCUpdateClicks"); break;
    case NFCItemRecord::Sales: count("NFCSalesClicks"); break;
    default: break;
    }
    // The text is the host's: it counts only when it ends inside its field.
    const bool textEnds = std::memchr(item->text, 0, sizeof item->text) != nullptr;
    switch (item->action) {
    case NFCItemRecord::OpenAddress:
        // Any other text (a program, a file, a script address) is not handed to the desktop.
        if (textEnds && isWebAddress(item->text))
            pmvcl::openLink(item->text);
        break;
    case NFCItemRecord::RunCommand:
        if (textEnds && std::strcmp(item->text, "CMD_AUTOUPDATE") == 0 && listener_)
            listener_->runAutoUpdate();
        break;
    case NFCItemRecord::OpenHelp:
        if (listener_)
            listener_->openHelp();
        count("NFCHelp");
        break;
    case NFCItemRecord::HostRequest:
        // A host request is answered by asking the host back with request(1).
        if (host_)
            host_->request(1);
        break;
    default: break;
    }
}

// The host's notifications are accepted and ignored.
void GcNFC::notify(std::int32_t, std::int32_t)
{
}

void GcNFC::fillTexts(NFCTextRecord* record)
{
    if (!record)
        return;
    // Every text of the record is handed back empty.
    for (auto& text : record->texts)
        text[0] = '\0';
}
