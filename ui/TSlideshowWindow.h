// The slideshow: picture files shown one after the other, scaled to a black, borderless,
// full-screen window, at a fixed interval. Page Down steps on, Page Up back; a click, Escape,
// Enter or Space ends the show.
//
// The image browser starts it:
//     TSlideshowWindow show(this);
//     show.files = the paths to show;
//     show.displayMode = theConfig.slideshowDisplay;
//     show.loop = theConfig.slideshowLoop;
//     show.interval = theConfig.slideshowInterval * 1000;
//     show.ShowModal();
#pragma once
#include "imageio/service/Thumbnail.h"
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GRect.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

#include <cstdint>
#include <memory>
#include <vector>

class LoaderSrv;

// A picture read: info.width x info.height is its size; its pixel block holds pixelWidth x
// pixelHeight pixels 0x00RRGGBB, rows top first: the picture itself, or a smooth reduction of it
// when it was read for a smaller place on the screen. No pixels when empty.
struct SlidePicture {
    Thumbnail info;
    std::unique_ptr<uint8_t[]> pixels;
    int pixelWidth = 0, pixelHeight = 0;
    // Bytes the pixel block holds, at least pixelWidth x pixelHeight x 4.
    uint64_t capacity = 0;
};

// Reads the file through the loader service, then, with applyJpx, applies its processing sidecar
// when it has one. False (picture untouched) when the file is not there, its header or pixels
// cannot be read, its size is past the loaders' pixel limit or its buffer cannot be had.
// screen, when not empty, is the screen the picture goes on in displayMode: a JPEG without a
// sidecar to apply whose place there is at most half its size is decoded reduced to 1/2, 1/4 or
// 1/8, the smallest that still covers its place; every other picture is read at full size.
// recycle, when given, is a picture no longer shown: its block is read into when it fits without
// being more than twice the size needed, which spares a large picture's fresh memory; a block
// that does not fit is freed first. A block lent to a read that fails goes back.
bool readSlidePicture(LoaderSrv& loader, const GString& path, bool applyJpx, SlidePicture& picture,
                      SlidePicture* recycle = nullptr, GSize screen = GSize(0, 0), int displayMode = 0);

// The reduction 2, 4 or 8 (1: none) at which a JPEG of w x h, decoded with each side rounded up,
// is still at least shownWidth x shownHeight: the largest such.
int slideJpegReduction(int w, int h, int shownWidth, int shownHeight);

// Where a w0 x h0 picture stands on a W x H screen. Display mode bit 1 shrinks a picture that
// does not fit, bit 2 enlarges a smaller one (up to 16 times); otherwise it keeps its size, cut
// by the screen. Centred, never narrower or lower than 1 pixel.
GRect slidePlacement(int screenWidth, int screenHeight, int w0, int h0, int displayMode);

class TSlideshowWindow : public TForm {
public:
    explicit TSlideshowWindow(TForm* owner);
    ~TSlideshowWindow() override;

    // Set by the caller before the show.
    std::vector<GFileName> files;
    int displayMode = 0;
    int interval = 0;
    bool loop = false;

    // Shows the next picture that can be read (the timer's tick).
    void TimerTimer();

    int NextIndex() const { return nextIndex_; }
    // The size of the picture on the screen; 0 x 0 before the first.
    int ShownWidth() const { return shown_.info.width; }
    int ShownHeight() const { return shown_.info.height; }
    // The picture shown, as read.
    const SlidePicture& Shown() const { return shown_; }
    TTimer& Timer() { return timer_; }

protected:
    void WndProc(TMessage& message) override;
    void Paint() override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void Resize() override;

private:
    void FormShow();
    void EndShow();
    // The size the pictures are read for.
    GSize ScreenSize();

    TTimer timer_;
    int nextIndex_ = 0;
    SlidePicture shown_;
    GFileName shownPath_;
    // The picture shown before, whose block the next read may reuse.
    SlidePicture spare_;
    std::vector<uint32_t> tile_;
};
