// The two skinned scroll bars of a SkinForm: drawn in its non-client area, not windows. The owner
// sets a range (its content's extent) and a position; the bar shows only when the content does
// not fit, centres content smaller than the page (a negative position) and lays itself out from
// the form skin's scroll-bar values.
#pragma once
#include <memory>

class SkinForm;
class TBitmap;

// The geometry of one bar in the form's window coordinates, along the bar's axis.
struct ScrollBarLayout {
    ScrollBarLayout();
    ~ScrollBarLayout();
    ScrollBarLayout(const ScrollBarLayout&) = delete;
    ScrollBarLayout& operator=(const ScrollBarLayout&) = delete;

    int barStart = 0;
    int startCapEnd = 0;
    int firstArrowStart = 0;
    int firstArrowEnd = 0;
    int trackStart = 0;
    int boxStart = 0;
    int boxBodyStart = 0;
    int gripStart = 0;
    int gripEnd = 0;
    int boxBodyEnd = 0;
    int boxEnd = 0;
    int trackEnd = 0;
    int secondArrowStart = 0;
    int secondArrowEnd = 0;
    int endCapStart = 0;
    int barEnd = 0;
    int barLeft = 0, barTop = 0, barRight = 0, barBottom = 0;
    int dragBoxStart = 0;
    int boxLength = 0;
    int boxLengthExtra = 0;
    std::unique_ptr<TBitmap> image;   // the bar is composed here, then copied in one blit
};

class SkinScrollBar {
public:
    SkinScrollBar(SkinForm* form, bool horizontal);
    ~SkinScrollBar();
    SkinScrollBar(const SkinScrollBar&) = delete;
    SkinScrollBar& operator=(const SkinScrollBar&) = delete;

    // Only while enabled: takes the range, then the position through the form's bounds routine.
    void SetRange(int range, int position);
    // Enables (and shows) or disables (and hides) the bar; see the form's bounds routine.
    void SetVisible(bool visible);

    SkinForm* form;
    bool horizontal;
    bool shown = false;
    bool enabled = false;
    int range = 0;
    int position = 0;
    ScrollBarLayout layout;
};
