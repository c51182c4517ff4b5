// Image lists: equal-sized images drawn by index (icons of tree and list views, thumbnail cells),
// and the two shared system lists of file icons.
#pragma once
#include "platform/vcl/Graphics.h"

#include <memory>
#include <vector>

class TImageList {
public:
    TImageList(int width = 16, int height = 16);
    ~TImageList();
    TImageList(const TImageList&) = delete;
    TImageList& operator=(const TImageList&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // A new size empties the list.
    void SetSize(int width, int height);
    int Count() const { return static_cast<int>(images_.size()); }
    // Adds a copy of the bitmap scaled to the list's size (alpha kept); answers its index.
    int Add(TBitmap* image);
    // The list's copy of image index; null outside the list.
    TBitmap* Image(int index) const;
    void Clear();
    // Draws image index with its top-left corner at (x, y), blending its alpha; blended draws it
    // half covered by the highlight colour, as a selected or hidden item shows. Nothing for an
    // index outside the list.
    void Draw(TCanvas* canvas, int x, int y, int index, bool blended = false) const;
    // A list that shares its images with their owner (a system list) is never emptied by those
    // who borrow it.
    bool ShareImages = false;

private:
    int width_, height_;
    std::vector<std::unique_ptr<TBitmap>> images_;
};

// The system's file icons (pmwin32::SystemIcon indexes): the desktop theme's icons, drawn ones
// where the theme has none. Shared by every view; never deleted.
TImageList* SystemImageList(bool small);
