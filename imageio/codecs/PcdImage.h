// Photo CD image pack decoding: the five resolution levels of an image pack (the three stored ones
// read as they are, 16Base and 64Base built by interpolation and Huffman-coded residuals), turned by
// the stored rotation and delivered as red, green, blue rows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One open file and its current selection. Every read of the file stays inside its size.
struct PcdImage {
    std::vector<uint8_t> file;      // the whole file
    int overviewCount = 0;          // 0 for a single image
    int level = 0;                  // selected level, 0 when nothing is selected
    int overviewIndex = 0;
    int left = 0, top = 0, width = 0, height = 0;   // selection in the stored orientation
    int rotation = 0;               // 0..3: none, 90 counter-clockwise, 180, 90 clockwise
    std::vector<const uint8_t*> luma;   // height row pointers
    std::vector<const uint8_t*> c2;     // height / 2 row pointers
    std::vector<const uint8_t*> c1;     // height / 2 row pointers
    std::vector<uint8_t> planes;        // levels 4 and 5: luma, then C1, then C2
    std::vector<int8_t> codeValue[3];   // Huffman tables of luma, C1, C2: value and length of
    std::vector<uint8_t> codeLength[3]; // every 16-bit window
};

// Opens a file: the overview count (0 for a single image) or -1 when it cannot be read, is neither
// an overview pack nor at least 0xC0000 bytes long.
[[nodiscard]] int pcdOpen(PcdImage& image, const std::string& fileName);
// The same over bytes already in memory (taken over by the record).
[[nodiscard]] int pcdOpenBytes(PcdImage& image, std::vector<uint8_t> bytes);
// The stored rotation 0..3 of the image (of overview image index in an overview pack).
int pcdRotation(const PcdImage& image, int index);
// Selects an area of a level (1..5) in output orientation; width 0 at left 0 (height 0 at top 0)
// means the whole output width (height). The area is aligned down to the level's grid and written
// back. 0, or -1 for an invalid level, index, rotation or area, or a file too short for the level.
[[nodiscard]] int pcdSelect(PcdImage& image, int level, int index, int rotation, int& left, int& top, int& width,
                            int& height);
// Builds levels 4 and 5; nothing to do below. 0, or -1 when the residual data cannot be decoded.
[[nodiscard]] int pcdDecodeHighResolution(PcdImage& image);
// Output row y of the selection (output orientation) as red, green, blue bytes.
int pcdReadRow(const PcdImage& image, int y, uint8_t* rgb);
void pcdFreeSelection(PcdImage& image);
void pcdClose(PcdImage& image);
