// The octree colour reducer that builds palettes of at most 256 colours.
#pragma once

#include <cstdint>

class ColorQuantizer {
public:
    // colorBits is cut to 8 and is the depth of the leaves; the palette will hold maxColors
    // entries, while the tree keeps up to max(maxColors, 16) leaves while it is built.
    ColorQuantizer(unsigned maxColors, unsigned colorBits);
    virtual ~ColorQuantizer();
    ColorQuantizer(const ColorQuantizer&) = delete;
    ColorQuantizer& operator=(const ColorQuantizer&) = delete;

    // Adds every pixel of a bitmap in memory: a 40-byte info header, its palette, then the pixel
    // rows padded to 4 bytes. False for bit depths other than 1, 4, 8 and 24 and for a header
    // without pixels.
    [[nodiscard]] bool processImage(const uint8_t* dib);
    // Adds one colour.
    void addColor(int red, int green, int blue, int alpha);
    // Writes the palette: 4 bytes an entry (blue, green, red, alpha), room for the requested count.
    void setColorTable(uint8_t* palette) const;

    unsigned leafCount() const { return leafCount_; }
    // The number of entries setColorTable writes.
    unsigned colorCount() const;

private:
    struct Node;
    void addColor(Node*& node, int red, int green, int blue, int alpha, unsigned level);
    // Folds the deepest reducible node into a leaf; false when there is none.
    bool reduceTree();
    static void freeNode(Node* node);

    Node* tree_ = nullptr;
    unsigned leafCount_ = 0;
    Node* reducible_[9] = {};
    unsigned maxColors_;
    unsigned outputColors_;
    unsigned colorBits_;
};
