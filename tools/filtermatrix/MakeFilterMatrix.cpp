// Writes the user filter's shipped kernels ("fx/filtermatrix.dat"): records of 368 bytes, a
// 256-byte zero-filled name, 25 weights row by row, divisor, bias and 4 zero bytes, little-endian.
// Usage: pm_filtermatrix <output file>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Kernel {
    const char* name;
    int32_t weights[25];
    int32_t divisor;
    int32_t bias;
};

// Each kernel either sums to its divisor (flat areas stay) or, for edges, to 0 with a mid-grey
// bias so that both edge directions show.
const Kernel kKernels[] = {
    {"Sharpen", {0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, -1, 5, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0}, 1, 0},
    {"Sharpen more", {0, 0, -1, 0, 0, 0, -1, -2, -1, 0, -1, -2, 21, -2, -1, 0, -1, -2, -1, 0, 0, 0, -1, 0, 0}, 5, 0},
    {"Edges", {0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, -1, 8, -1, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0}, 1, 128},
    {"Horizontal edges", {0, 0, 0, 0, 0, 0, -1, -2, -1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 0, 0, 0, 0, 0, 0}, 1, 128},
    {"Vertical edges", {0, 0, 0, 0, 0, 0, -1, 0, 1, 0, 0, -2, 0, 2, 0, 0, -1, 0, 1, 0, 0, 0, 0, 0, 0}, 1, 128},
    {"Blur", {0, 0, 0, 0, 0, 0, 1, 2, 1, 0, 0, 2, 4, 2, 0, 0, 1, 2, 1, 0, 0, 0, 0, 0, 0}, 16, 0},
    {"Blur more", {1, 2, 3, 2, 1, 2, 4, 6, 4, 2, 3, 6, 9, 6, 3, 2, 4, 6, 4, 2, 1, 2, 3, 2, 1}, 81, 0},
    {"Emboss", {0, 0, 0, 0, 0, 0, -2, -1, 0, 0, 0, -1, 1, 1, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0}, 1, 0},
};

void put32(std::vector<unsigned char>& out, int32_t value)
{
    const uint32_t v = uint32_t(value);
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<unsigned char>(v >> (8 * k)));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pm_filtermatrix <output file>\n");
        return 2;
    }
    std::vector<unsigned char> out;
    for (const Kernel& k : kKernels) {
        unsigned char name[256] = {};
        std::memcpy(name, k.name, std::strlen(k.name));
        out.insert(out.end(), name, name + sizeof name);
        for (int32_t w : k.weights)
            put32(out, w);
        put32(out, k.divisor);
        put32(out, k.bias);
        put32(out, 0);
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "pm_filtermatrix: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
