// The octree colour reducer that builds palettes of at most 256 colours.
#include "model/pixels/ColorQuantizer.h"

#include <cstring>
#include <vector>

// One octree node: its sums and pixel count gather the colours of every pixel routed to it, and
// children[] is indexed by one bit each of red, green and blue. nextReducible chains the non-leaf
// nodes created at the same level so that reduceTree can take one without searching the tree.
struct ColorQuantizer::Node {
    int32_t isLeaf = 0;
    uint32_t pixelCount = 0, redSum = 0, greenSum = 0, blueSum = 0, alphaSum = 0;
    Node* children[8] = {};
    Node* nextReducible = nullptr;
};

// A request below 16 still lets the tree keep 16 leaves. For example, (8, 5) gives maxColors_ 16
// and outputColors_ 8, and setColorTable then merges the 16 leaves into 8 entries.
ColorQuantizer::ColorQuantizer(unsigned maxColors, unsigned colorBits)
    : maxColors_(maxColors < 16 ? 16 : maxColors), outputColors_(maxColors), colorBits_(colorBits > 8 ? 8 : colorBits)
{
}

ColorQuantizer::~ColorQuantizer()
{
    // freeNode takes null, so a quantizer that never received a colour is destroyed without work.
    freeNode(tree_);
}

void ColorQuantizer::freeNode(Node* node)
{
    if (!node)
        return;
    // Children are freed before their parent, because the parent holds the only pointers to them.
    for (Node* child : node->children)
        freeNode(child);
    delete node;
}

void ColorQuantizer::addColor(int red, int green, int blue, int alpha)
{
    // Channels are cut to their low byte, so 256 is added as 0 and -1 as 255.
    addColor(tree_, red & 0xFF, green & 0xFF, blue & 0xFF, alpha & 0xFF, 0);
    // A single fold can remove several leaves, and folding stops as soon as the count fits or
    // nothing is left to fold. The count therefore never grows past maxColors_ by more than the
    // one leaf that was just added.
    while (leafCount_ > maxColors_ && reduceTree()) {
    }
}

void ColorQuantizer::addColor(Node*& node, int red, int green, int blue, int alpha, unsigned level)
{
    // Walks down iteratively; at most colorBits + 1 levels.
    Node** slot = &node;
    for (;;) {
        if (!*slot) {
            Node* created = new Node;
            // Only nodes at depth colorBits_ start as leaves. Interior nodes are pushed on their
            // level's reducible list in the order they were made, so the newest one is folded
            // first.
            if (level == colorBits_) {
                created->isLeaf = 1;
                ++leafCount_;
            } else {
                created->nextReducible = reducible_[level];
                reducible_[level] = created;
            }
            *slot = created;
        }
        Node* n = *slot;
        // A leaf met above colorBits_ is a folded node, and it takes every later pixel that falls
        // under it.
        if (n->isLeaf) {
            ++n->pixelCount;
            n->redSum += uint32_t(red);
            n->greenSum += uint32_t(green);
            n->blueSum += uint32_t(blue);
            n->alphaSum += uint32_t(alpha);
            return;
        }
        const int mask = 0x80 >> level;
        const int shift = 7 - int(level);
        // The bit of each channel at this level picks the child. At level 0 the mask is 0x80 and
        // the shift is 7, so red 0xC0, green 0x10 and blue 0x80 give index 4 | 0 | 1 = 5.
        const int index = ((red & mask) >> shift) << 2 | ((green & mask) >> shift) << 1 | ((blue & mask) >> shift);
        slot = &n->children[index];
        ++level;
    }
}

bool ColorQuantizer::reduceTree()
{
    unsigned level = 0;
    // The search looks for the deepest level from colorBits_ - 1 up to 1 that still has a
    // reducible node, so the finest detail is merged first. When none is found, level stays 0 and
    // the root is folded.
    for (int i = int(colorBits_) - 1; i >= 1; --i) {
        if (reducible_[i]) {
            level = unsigned(i);
            break;
        }
    }
    Node* node = reducible_[level];
    if (!node)
        return false; // nothing left to fold
    // The node is unlinked before it turns into a leaf, so it can never be folded twice.
    reducible_[level] = node->nextReducible;
    unsigned children = 0;
    for (Node*& child : node->children) {
        if (!child)
            continue;
        node->pixelCount += child->pixelCount;
        node->redSum += child->redSum;
        node->greenSum += child->greenSum;
        node->blueSum += child->blueSum;
        node->alphaSum += child->alphaSum;
        ++children;
        freeNode(child);
        child = nullptr;
    }
    node->isLeaf = 1;
    // The children of the deepest reducible level are all leaves. Folding n of them into one new
    // leaf lowers the count by n - 1; for example, 3 children take 20 leaves to 18.
    leafCount_ -= children - 1;
    return true;
}

namespace {

int32_t readInt32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

} // namespace

bool ColorQuantizer::processImage(const uint8_t* dib)
{
    if (!dib)
        return false;
    // All fields are little-endian: the header size is at offset 0, width at 4, height at 8, bit
    // count at 14 and colours used at 32.
    const uint32_t headerSize = uint32_t(readInt32(dib));
    const int32_t width = readInt32(dib + 4);
    int32_t height = readInt32(dib + 8);
    const int bitCount = dib[14] | dib[15] << 8;
    uint32_t colorsUsed = uint32_t(readInt32(dib + 32));
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
        return false;
    // A top-down bitmap stores a negative height; rows are taken in storage order either way.
    if (height < 0)
        height = -height;
    if (width <= 0 || height <= 0)
        return false;
    // A count of 0 means the full palette of the depth; without this the pixels would be read
    // from the palette's own bytes.
    // A 24-bit bitmap may still carry a table of colours-used entries: its pixels start behind it.
    if (bitCount <= 8 && (colorsUsed == 0 || colorsUsed > (1u << bitCount)))
        colorsUsed = 1u << bitCount;
    const uint8_t* palette = dib + 40;
    // The pixels follow the header and the 4-byte palette entries. For an 8-bit image with 0
    // colours used, that is headerSize + 256 x 4.
    const uint8_t* pixels = dib + headerSize + colorsUsed * 4;
    // Rows are padded to whole 32-bit words. At 4 bits and width 3, the row holds 12 bits, which
    // becomes 4 bytes.
    const size_t rowBytes = (size_t(bitCount) * size_t(width) + 31) / 32 * 4;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + size_t(y) * rowBytes;
        if (bitCount == 24) {
            for (int32_t x = 0; x < width; ++x, row += 3)
                addColor(row[2], row[1], row[0], 0);
            continue;
        }
        const int perByte = 8 / bitCount;
        const int indexMask = (1 << bitCount) - 1;
        for (int32_t x = 0; x < width; ++x) {
            const int byte = row[x / perByte];
            // The leftmost pixel sits in the high bits of its byte. At 4 bits, x = 0 reads shift 4
            // and x = 1 reads shift 0.
            const int shift = 8 - bitCount * (x % perByte + 1);
            const uint32_t index = uint32_t((byte >> shift) & indexMask);
            const uint8_t* entry = palette + index * 4;
            // Palette entries are blue, green, red, then a fourth byte that is taken as alpha.
            addColor(entry[2], entry[1], entry[0], entry[3]);
        }
    }
    return true;
}

unsigned ColorQuantizer::colorCount() const
{
    // Both branches give min(leafCount_, outputColors_). That matches the number of entries
    // setColorTable writes when every leaf is reachable from the root.
    if (outputColors_ >= 16 || leafCount_ <= outputColors_)
        return leafCount_ < outputColors_ ? leafCount_ : outputColors_;
    return outputColors_;
}

void ColorQuantizer::setColorTable(uint8_t* palette) const
{
    struct Leaf {
        uint32_t red, green, blue, alpha, count;
    };
    std::vector<Leaf> leaves;
    leaves.reserve(leafCount_);
    // Depth first, children in index order.
    std::vector<const Node*> stack;
    if (tree_)
        stack.push_back(tree_);
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (n->isLeaf) {
            // A folded node can keep a count of 0 only if none of its pixels arrived. Dividing by
            // 1 keeps the average defined, and the count stays 0 for the weighting below.
            const uint32_t c = n->pixelCount ? n->pixelCount : 1;
            leaves.push_back({n->redSum / c, n->greenSum / c, n->blueSum / c, n->alphaSum / c, n->pixelCount});
            continue;
        }
        // Children are pushed from 7 down to 0, so child 0 is popped first and leaves come out in
        // index order.
        for (int i = 7; i >= 0; --i)
            if (n->children[i])
                stack.push_back(n->children[i]);
    }
    auto put = [palette](unsigned j, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        palette[j * 4] = uint8_t(b);
        palette[j * 4 + 1] = uint8_t(g);
        palette[j * 4 + 2] = uint8_t(r);
        palette[j * 4 + 3] = uint8_t(a);
    };
    const unsigned listed = unsigned(leaves.size());
    // With 16 or more requested colours the tree already fits, because maxColors_ equals
    // outputColors_. Each leaf then becomes one entry.
    if (outputColors_ >= 16 || listed <= outputColors_) {
        for (unsigned j = 0; j < listed && j < outputColors_; ++j)
            put(j, leaves[j].red, leaves[j].green, leaves[j].blue, leaves[j].alpha);
        return;
    }
    for (unsigned j = 0; j < outputColors_; ++j) {
        // When more leaves remain than the requested count (below 16), consecutive leaves share an
        // entry. With 16 leaves and 8 entries, entry j averages leaves 2j and 2j + 1, each
        // weighted by its pixel count.
        const unsigned from = unsigned(uint64_t(j) * listed / outputColors_);
        const unsigned to = unsigned(uint64_t(j + 1) * listed / outputColors_);
        uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
        for (unsigned i = from; i < to; ++i) {
            r += uint64_t(leaves[i].red) * leaves[i].count;
            g += uint64_t(leaves[i].green) * leaves[i].count;
            b += uint64_t(leaves[i].blue) * leaves[i].count;
            a += uint64_t(leaves[i].alpha) * leaves[i].count;
            n += leaves[i].count;
        }
        if (n == 0)
            n = 1;
        put(j, uint32_t(r / n), uint32_t(g / n), uint32_t(b / n), uint32_t(a / n));
    }
}
