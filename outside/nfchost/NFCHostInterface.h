// The calls between the editor's news panel and the outside news-feed host library: the host's
// interface, the panel's callback interface, the records they pass and the two exports. Both
// sides are built from this header; the order of the virtual operations is the contract.
#pragma once
#include <cstdint>

// Handed to INFCHost::initialise: the panel's window and six texts, each zero-terminated.
struct NFCStartRecord {
    std::uintptr_t panelWindow;
    const char* feedAddress;
    const char* bitmapFolder;
    const char* hostSettingsName;
    const char* newsSettingsName;
    const char* installDate;
    const char* productPath;
};

// One news item's state, as the host keeps it between runs.
struct NFCItemState {
    std::uint32_t item;
    std::uint32_t state;
};

// What the host hands the panel when the user acts on a news item.
struct NFCItemRecord {
    enum Kind : std::int32_t { Workshop = 1, Update = 2, Sales = 3 };
    enum Action : std::int32_t { OpenAddress = 1, RunCommand = 2, OpenHelp = 3, HostRequest = 4 };
    static constexpr int kTextBytes = 1024;
    std::int32_t kind;
    std::int32_t action;
    std::int32_t reserved[2];
    // The address or the command; ends with a zero inside the field.
    char text[kTextBytes];
};
static_assert(sizeof(NFCItemRecord) == 16 + NFCItemRecord::kTextBytes);

// Four texts the panel fills for the host, each a zero-terminated text in a 260-byte field.
struct NFCTextRecord {
    static constexpr int kTextBytes = 260;
    std::int32_t header;
    char texts[4][kTextBytes];
};
static_assert(sizeof(NFCTextRecord) == 4 + 4 * 260);

// Flags of dataReceived: the feed was read, and both news bits together mean new messages.
constexpr std::uint8_t kNFCFeedRead = 4;
constexpr std::uint8_t kNFCNewsBits = 1 | 2;

// The panel's side.
class INFCHostListener {
public:
    virtual ~INFCHostListener() = default;
    virtual void dataReceived(const std::uint8_t* flags) = 0;
    virtual void itemAction(const NFCItemRecord* item) = 0;
    virtual void notify(std::int32_t a, std::int32_t b) = 0;
    virtual void fillTexts(NFCTextRecord* record) = 0;
};

// The host's side. The panel calls initialise, close, request, readItemStates, setItemStates,
// newItemCount, attach and detach.
class INFCHost {
public:
    virtual ~INFCHost() = default;
    // 0 on success.
    virtual int initialise(const NFCStartRecord* start) = 0;
    virtual void close() = 0;
    virtual void reserved3() = 0;
    virtual void reserved4() = 0;
    virtual void request(std::int32_t what) = 0;
    virtual void reserved6() = 0;
    virtual void reserved7() = 0;
    virtual void reserved8() = 0;
    // The number of pairs and, in *states, the host's own array of them (valid until the next call).
    virtual int readItemStates(const NFCItemState** states) = 0;
    // Hands over count pairs: *states is the array. The array and the pointer at states belong to
    // the panel and stay valid until the host is deleted; the host may read them until then.
    virtual void setItemStates(const NFCItemState* const* states, int count) = 0;
    virtual void reserved11() = 0;
    // How many new items of the kind arrived.
    virtual int newItemCount(const std::int32_t* kind) = 0;
    virtual bool attach(INFCHostListener* listener) = 0;
    virtual void detach(INFCHostListener* listener) = 0;
};

constexpr const char* kInstantiateNFCHostName = "InstantiateNFCHost";
constexpr const char* kDeleteNFCHostName = "DeleteNFCHost";
// 0, and *out set, on success.
using InstantiateNFCHostFn = int (*)(INFCHost** out);
// Frees the host and clears the pointer.
using DeleteNFCHostFn = void (*)(INFCHost** host);

// The library's file in the program folder. None ships: the panel then stays empty.
constexpr const char* kNFCHostLibraryName = "TVNFCHost.so";
