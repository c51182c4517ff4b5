// Fixtures of the picture window tests: a recording picture window and shell hooks.
#pragma once
#include "canvas/PictureWindow.h"
#include "canvas/Shell.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"

#include <cstring>
#include <vector>

namespace canvastest {

// Same size and the same bytes in every pixel.
inline bool samePixels(const PixMapARGB32& a, const PixMapARGB32& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * 4) != 0)
            return false;
    return true;
}

// Stands for the picture window: fixed zoom and scroll, remembers what it was asked to repaint.
class FakeWindow : public PictureWindow {
public:
    explicit FakeWindow(PM::Picture* p = nullptr, double z = 1.0, int sx = 0, int sy = 0)
        : pic(p), z(z), sx(sx), sy(sy) {}
    PM::Picture* picture() const override { return pic; }
    double zoom() const override { return z; }
    int scrollX() const override { return sx; }
    int scrollY() const override { return sy; }
    void invalidateRect(const GRect& r) override { invalidated.push_back(r); }
    void invalidateAll() override { ++allInvalidated; }

    PM::Picture* pic;
    double z;
    int sx, sy;
    std::vector<GRect> invalidated;
    int allInvalidated = 0;
};

// Clears the program's shell hooks when the test ends.
struct ShellHooksGuard {
    ShellHooksGuard() { shellHooks() = ShellHooks(); }
    ~ShellHooksGuard() { shellHooks() = ShellHooks(); }
    ShellHooks& hooks = shellHooks();
};

} // namespace canvastest
