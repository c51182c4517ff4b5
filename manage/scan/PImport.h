// Scanning through TWAIN: choosing the source, and a scan with the source's own dialog whose
// pictures arrive by memory transfer as packed bitmaps, are handed to the main window as message
// 1690 and open as new pictures "Unnamed<n>".
#pragma once
#include "platform/twain/Twain.h"
#include "platform/vcl/VclTypes.h"
#include "platform/win32/Ole.h"

#include <functional>

class PImport {
public:
    // The private message that carries a received picture (wParam: its block, or 0 after a
    // failed transfer) to the main window.
    static constexpr unsigned kImageMessage = 1690;

    using Entry = TW_UINT16 (*)(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 dat,
                                TW_UINT16 message, TW_MEMREF data);

    // mainWindow receives message 1690; onScanFinished runs whenever a scan ends. Triplets go to
    // entry (the system's entry point unless a test's source stands in).
    PImport(HWND mainWindow, std::function<void()> onScanFinished, Entry entry = &DSM_Entry);
    ~PImport();
    PImport(const PImport&) = delete;
    PImport& operator=(const PImport&) = delete;

    // Lets the user choose the source the next scans use; false when the manager did not open.
    bool selectSource();
    // Opens the chosen source with its dialog; false when it could not (the scan has ended then).
    bool acquire();
    // Every message of the main window while a scan runs: the source's news (a picture ready, a
    // request to close) is taken from it.
    void processMessage(unsigned message, WPARAM wParam, LPARAM lParam);
    // Message 1690: the received block (taken over and freed) as a new picture.
    void onImageTransferred(HGLOBAL block);

    bool managerOpen() const { return dsmOpen_; }
    bool sourceOpen() const { return dsOpen_; }

    // The largest bitmap a transfer accepts, in bytes.
    static constexpr std::int64_t kMaxImageBytes = std::int64_t(1) << 30;

private:
    bool openSourceManager();
    void closeSourceManager();
    bool openSource();
    bool closeSource();
    bool setMemoryTransfer();
    bool enableSource(bool showUI);
    bool disableSource();
    bool startScan(bool showUI, int pending);
    void onTransferReady();
    void transferImages();
    // Transfers the picture the source has ready into a packed bitmap; null after a failure or
    // cancel. The transfer is ended either way; pending tells how many more the source has.
    HGLOBAL transferOne(int& pending, bool& stop);
    void endScan();
    void shutdown();
    TW_UINT16 callDsm(TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 message, void* data);
    // The capability's one 16-bit value; false when the source has none to give.
    bool getOneValue(TW_UINT16 capability, TW_UINT32& value);

    HWND window_;
    std::function<void()> onScanFinished_;
    Entry entry_;
    bool dsmOpen_ = false;
    bool dsOpen_ = false;
    bool dsEnabled_ = false;
    TW_USERINTERFACE ui_{};
    TW_IDENTITY appId_{};
    TW_IDENTITY sourceId_{};
    int pending_ = 0;
};
