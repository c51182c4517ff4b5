// One channel of a tone curve: a 256-entry level table and the control points it is built from.
#pragma once
#include "libs/GCL/GPoint.h"

#include <cstdint>
#include <vector>

class GStream;

// Curve modes handed to rebuild and kept by the editor.
enum CurveMode : uint8_t { CurveManual = 0, CurveSpline = 1, CurveLinear = 2 };

class CurveChannel {
public:
    // The most points the editor lets a channel have; a stored channel with more is refused.
    static constexpr int kMaxPoints = 20;

    // kind: 0 master, 1 red, 2 green, 3 blue. Starts as the identity with two points.
    explicit CurveChannel(uint8_t kind);

    // Identity, then the whole table is kept as the one manual mode starts from.
    void reset();
    // Points (0, 0) and (255, 255), linear.
    void setIdentity();
    // Points (0, 0), (v, 255), (255, 255), linear: 0..v rise to white, the rest stays white.
    void setWhitePoint(int v);
    bool isIdentity() const;
    // Each inner entry becomes the truncated mean of its five neighbours (ends repeat the edge
    // entries); entries 0 and 255 stay.
    void smooth();
    void saveTable();
    void restoreTable();
    // Recomputes the table from the points: mode 2 straight pieces, any other a Catmull-Rom
    // spline. Points outside 0..255 only reach the table where they cross it.
    void rebuild(uint8_t mode);

    // 256 table bytes, the point count and the points (32-bit little-endian x, y).
    [[nodiscard]] bool writeToStream(GStream& stream) const;
    // False when the stream ends early (the points read before the end stay) or when it holds
    // more than kMaxPoints points (the points stay as they were).
    [[nodiscard]] bool readFromStream(GStream& stream);

    uint8_t table[256];
    std::vector<GPoint> points;
    uint8_t savedTable[256];
    const uint8_t kind;

private:
    void drawLinearSegment(const GPoint& p1, const GPoint& p2);
    void drawSplineSegment(const GPoint& p0, const GPoint& p1, const GPoint& p2, const GPoint& p3);
};
