// The transform frame: a quadrilateral with grab zones at its corners, along its edges, inside,
// outside and (while rotating) at a reference point. Dragging a zone edits the frame's
// deformation live; the tools turn the result into picture operations.
#pragma once
#include "canvas/overlay/OverlayObject.h"

#include "model/pixels/LayerDeformation.h"
#include "model/undo/actions/ActnTextAndCentre.h"

#include "libs/GCL/P2D.h"

#include <cstdint>
#include <vector>

// What a drag on a corner or an edge does: 0 scale, 1 rotate, 2 skew, 3 free distortion,
// 4 perspective.
using TransformMode = uint8_t;

// Where the reference point stands: 0 free, 1 centre, 2 corner 0, 3 middle of corners 0 and 1,
// 4 corner 1, 5 middle of 1 and 2, 6 corner 2, 7 middle of 2 and 3, 8 corner 3, 9 middle of 3 and 0.
using RefPointKind = uint8_t;

// Zone cursor codes: 0..3 resize west-east, north-south, falling and rising diagonal; 4..11
// rotate with the corner north .. north-west of the reference point; 12 skew, distortion or
// perspective handle; 13 reference point; 14 inside (move); 15 outside; 16 invalid frame.
namespace ZoneCursor {
constexpr uint8_t resizeWE = 0;
constexpr uint8_t resizeNS = 1;
constexpr uint8_t rotateN = 4;
constexpr uint8_t handle = 12;
constexpr uint8_t refPoint = 13;
constexpr uint8_t inside = 14;
constexpr uint8_t outside = 15;
constexpr uint8_t invalid = 16;
} // namespace ZoneCursor

class DeformationOvOb;

// One grab zone of the frame. Window points are client pixels; picture points doubles.
class GripperZone {
public:
    virtual bool hitTest(const DeformationOvOb& frame, const GPoint& windowPoint) const = 0;
    virtual uint8_t cursorCode(const DeformationOvOb& frame) const = 0;
    virtual GRect boundingRect(const DeformationOvOb&) const { return GRect(); }
    virtual void draw(const DeformationOvOb&, const BlockContext&) const {}
    virtual void beginDrag(const DeformationOvOb&, const P2D&) {}
    // Writes the result of dragging to the picture point into result, computed from start.
    virtual void drag(const DeformationOvOb&, LayerDeformation& /*result*/, const LayerDeformation& /*start*/,
                      const P2D& /*point*/, uint8_t /*shift*/)
    {
    }

    // The filled 7 x 7 square centred on the window point, relative to the block.
    static void drawHandle(const BlockContext& block, const GPoint& windowPoint, uint32_t argb);
    // Resize cursor code for a direction of 0 to 180 degrees (0 pointing right, y downward).
    static uint8_t resizeCodeForAngle(double degrees);

protected:
    ~GripperZone() = default;
};

class CornerGZ final : public GripperZone {
public:
    explicit CornerGZ(int index) : index_(index) {}
    bool hitTest(const DeformationOvOb& frame, const GPoint& windowPoint) const override;
    uint8_t cursorCode(const DeformationOvOb& frame) const override;
    GRect boundingRect(const DeformationOvOb& frame) const override;
    void draw(const DeformationOvOb& frame, const BlockContext& block) const override;
    void beginDrag(const DeformationOvOb& frame, const P2D& point) override;
    void drag(const DeformationOvOb& frame, LayerDeformation& result, const LayerDeformation& start, const P2D& point,
              uint8_t shift) override;

private:
    int index_;
    P2D press_;
    double pressAngle_ = 0.0;
};

class BorderGZ final : public GripperZone {
public:
    explicit BorderGZ(int index) : index_(index) {}
    bool hitTest(const DeformationOvOb& frame, const GPoint& windowPoint) const override;
    uint8_t cursorCode(const DeformationOvOb& frame) const override;
    void draw(const DeformationOvOb& frame, const BlockContext& block) const override;
    void beginDrag(const DeformationOvOb&, const P2D& point) override { press_ = point; }
    void drag(const DeformationOvOb& frame, LayerDeformation& result, const LayerDeformation& start, const P2D& point,
              uint8_t shift) override;

private:
    int index_;
    P2D press_;
};

class InsideGZ final : public GripperZone {
public:
    bool hitTest(const DeformationOvOb& frame, const GPoint& windowPoint) const override;
    uint8_t cursorCode(const DeformationOvOb&) const override { return ZoneCursor::inside; }
    void beginDrag(const DeformationOvOb&, const P2D& point) override { press_ = point; }
    void drag(const DeformationOvOb& frame, LayerDeformation& result, const LayerDeformation& start, const P2D& point,
              uint8_t shift) override;

private:
    P2D press_;
};

class OutsideGZ final : public GripperZone {
public:
    bool hitTest(const DeformationOvOb&, const GPoint&) const override { return true; }
    uint8_t cursorCode(const DeformationOvOb&) const override { return ZoneCursor::outside; }
};

class RefPointGZ final : public GripperZone {
public:
    bool hitTest(const DeformationOvOb& frame, const GPoint& windowPoint) const override;
    uint8_t cursorCode(const DeformationOvOb&) const override { return ZoneCursor::refPoint; }
    GRect boundingRect(const DeformationOvOb& frame) const override;
    void draw(const DeformationOvOb& frame, const BlockContext& block) const override;
    void beginDrag(const DeformationOvOb&, const P2D& point) override { press_ = point; }
    void drag(const DeformationOvOb& frame, LayerDeformation& result, const LayerDeformation& start, const P2D& point,
              uint8_t shift) override;

    RefPointKind kind = 1;
    P2D freePosition;

private:
    P2D press_;
};

class DeformationOvOb : public OverlayObject, public PM::RotationCentreHolder {
public:
    DeformationOvOb();
    ~DeformationOvOb() override;

    GRect windowRect() const override;
    void draw(const BlockContext& block) override;

    TransformMode transformMode() const { return mode_; }
    void setTransformMode(TransformMode mode);
    const LayerDeformation& deformation() const { return current_; }
    const LayerDeformation& startDeformation() const { return start_; }
    void setDeformation(const LayerDeformation& deformation);

    GripperZone* zoneAt(const GPoint& windowPoint) const;
    GripperZone* activeZone() const { return active_; }
    // Takes the present deformation as the start of a gesture; answers the zone cursor code.
    uint8_t beginDrag(const GPoint& windowPoint, bool forceInside);
    // Pressed: the active zone's drag to the point, the result copied to out. Otherwise only
    // makes the zone under the point active. 16 while the deformation is invalid.
    uint8_t dragTo(const GPoint& windowPoint, bool pressed, uint8_t shift, LayerDeformation& out);
    void revertIfInvalid();
    // 0 move, 1 reference point, 2 deformation.
    uint8_t dragKind() const { return dragKind_; }

    P2D refPoint() const { return refPointFor(refZone_.kind, current_); }
    RefPointKind refPointKind() const { return refZone_.kind; }
    P2D freeRefPoint() const { return refZone_.freePosition; }
    void setRefPoint(RefPointKind kind, const P2D& freePosition);
    void resetRefPoint() { refZone_.kind = 1; }
    // The reference point of a kind on the deformation's corners.
    P2D refPointFor(RefPointKind kind, const LayerDeformation& deformation) const;

    // Window position of a picture point, whole pixels (truncated toward zero without window).
    GPoint toWindow(const P2D& p) const;
    P2D toPicture(const GPoint& windowPoint) const;
    GPoint cornerWindow(int i) const { return toWindow(current_.corner(i)); }

    // PM::RotationCentreHolder: undo and redo of a reference point move.
    void setRotationCentre(uint8_t mode, const P2D& position) override { setRefPoint(mode, position); }
    ClipRect deformationBounds() const override;

private:
    TransformMode mode_ = 0;
    uint8_t dragKind_ = 0;
    LayerDeformation current_;
    LayerDeformation start_;
    GripperZone* active_ = nullptr;
    std::vector<GripperZone*> zones_;
    OutsideGZ outsideZone_;
    InsideGZ insideZone_;
    CornerGZ cornerZones_[4] = {CornerGZ(0), CornerGZ(1), CornerGZ(2), CornerGZ(3)};
    BorderGZ borderZones_[4] = {BorderGZ(0), BorderGZ(1), BorderGZ(2), BorderGZ(3)};
    RefPointGZ refZone_;
};
