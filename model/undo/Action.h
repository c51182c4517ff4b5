// The undo action family: actions over picture operations, compound actions and session backups.
#pragma once
#include "model/undo/ClipRect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class GString;
class GStream;
class GTmpFileStream;
class PicOp;

namespace PM {
class Picture;
}

// What an operation changed, and therefore what must be repainted.
enum OperationTarget : uint8_t {
    TargetPicture = 0,   // the composed picture as a whole (also the object list)
    TargetLayer = 1,     // one layer's pixels, in picture coordinates
    TargetSelection = 2, // the selection outline
    TargetOverlay = 3,   // only what the view draws over the picture (frames, handles)
};

using OperationTargetRects = std::map<OperationTarget, ClipRect>;

struct LayerChanges {
    ClipRect rect;
    bool pixelsChanged = false;
};

// Per-layer change report of an action, keyed by layer index (0 = background).
using LayersChanges = std::map<int, LayerChanges>;

// Base of every undoable change. `done` is true while the change is in effect.
class Action {
public:
    Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
    virtual ~Action();

    // Shown in the Undo and Redo menu captions.
    virtual GString name() const = 0;
    // One-time preparation before the first toggle; false means the action cannot be used.
    [[nodiscard]] virtual bool prepare() = 0;
    // Does the change when not done, undoes it when done; flips `done` on success only.
    [[nodiscard]] virtual bool toggle() = 0;
    // Runs the change forward (false) or backward (true) without touching `done`.
    [[nodiscard]] virtual bool run(bool reverse) = 0;

    bool isDone() const { return done_; }

protected:
    bool done_ = false;
};

class PictureAction : public Action {
public:
    explicit PictureAction(PM::Picture* picture) : picture_(picture) {}

    // What to repaint and which layers changed after a successful toggle.
    virtual OperationTargetRects operationTargetRects() const = 0;
    virtual LayersChanges layersChanges() const = 0;
    // True when toggling changes the picture's size (the view is rebuilt).
    virtual bool changesPictureSize() const = 0;
    // True when toggling changes a layer's effect paint mask.
    virtual bool changesPaintMask() const = 0;
    // Bytes held by the action's backups on disk, summed against the undo size limit.
    virtual int64_t backupSize() const { return 0; }

    PM::Picture* picture() const { return picture_; }

protected:
    PM::Picture* picture_;
};

// An ordered list that owns its actions: clearing or destroying it deletes them.
class PictureActionVector {
public:
    PictureActionVector() = default;
    PictureActionVector(const PictureActionVector&) = delete;
    PictureActionVector& operator=(const PictureActionVector&) = delete;
    ~PictureActionVector() { clear(); }

    void clear();
    void push_back(PictureAction* action) { items_.push_back(action); }
    // Takes the newest (last) element off without deleting it; null when empty.
    PictureAction* takeLast();
    // Takes the oldest (first) element off without deleting it; null when empty.
    PictureAction* takeFirst();
    bool empty() const { return items_.empty(); }
    int size() const { return static_cast<int>(items_.size()); }
    PictureAction* operator[](int i) const { return items_[static_cast<size_t>(i)]; }
    PictureAction* back() const { return items_.empty() ? nullptr : items_.back(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<PictureAction*> items_;
};

// Wraps one picture operation. A calc-reverse operation is run forward or backward; any other saves
// the state it touches into a temporary-file stream before its first run, and from then on every
// toggle swaps the saved state with the present one.
class PicOpAction : public PictureAction {
public:
    explicit PicOpAction(PicOp* op); // takes ownership
    ~PicOpAction() override;

    GString name() const override;
    bool prepare() override;
    bool toggle() override;
    bool run(bool reverse) override;
    OperationTargetRects operationTargetRects() const override;
    LayersChanges layersChanges() const override;
    bool changesPictureSize() const override;
    bool changesPaintMask() const override;
    int64_t backupSize() const override { return backupBytes_; }

    PicOp* op() const { return op_; }

private:
    PicOp* op_;
    GTmpFileStream* backup_ = nullptr;
    int64_t backupBytes_ = 0;
};

// Owns an ordered list of child actions and toggles them all, forward in order and backward in
// reverse order, putting back the children already handled when one fails.
class CompoundPictureAction : public PictureAction {
public:
    explicit CompoundPictureAction(PM::Picture* picture) : PictureAction(picture) {}

    bool prepare() override;
    bool toggle() override;
    bool run(bool reverse) override;
    OperationTargetRects operationTargetRects() const override;
    LayersChanges layersChanges() const override;
    bool changesPictureSize() const override;
    bool changesPaintMask() const override;
    int64_t backupSize() const override;

    // Fills the children list; called at most once, by prepare.
    [[nodiscard]] virtual bool buildOps() = 0;
    // Appends a child (owned from now on); false, nothing appended, for a null child.
    bool addAction(PictureAction* child);
    // Wraps the operation in a new PicOpAction and appends it; false for a null operation.
    bool addOp(PicOp* op);

    bool isPrepared() const { return prepared_; }
    const PictureActionVector& children() const { return children_; }

private:
    bool toggleChildren();

    PictureActionVector children_;
    bool prepared_ = false;
};

// A compound action that works on one layer.
class LayerAction : public CompoundPictureAction {
public:
    LayerAction(PM::Picture* picture, int layerIndex) : CompoundPictureAction(picture), layerIndex_(layerIndex) {}
    int layerIndex() const { return layerIndex_; }

protected:
    int layerIndex_;
};

// Work already done on the picture (by a modal session) and recorded afterwards: preparing stores
// the state from before the work, each toggle swaps that saved state with the present one.
class BackupPictureAction : public PictureAction {
public:
    explicit BackupPictureAction(PM::Picture* picture) : PictureAction(picture) {}
    ~BackupPictureAction() override;

    bool prepare() override;
    bool toggle() override;
    bool run(bool reverse) override { return false; }
    int64_t backupSize() const override { return backupBytes_; }

    // A stream that already holds the state from before the work (owned by the action from then
    // on), or null to have saveInitialState write it.
    virtual GStream* sessionBackupStream() = 0;
    [[nodiscard]] virtual bool saveInitialState(GStream& stream) = 0;
    [[nodiscard]] virtual bool saveCurrentState(GStream& stream) = 0;
    [[nodiscard]] virtual bool restoreState(GStream& stream) = 0;

    bool isPrepared() const { return prepared_; }

private:
    GStream* backup_ = nullptr;
    int64_t backupBytes_ = 0;
    bool prepared_ = false;
};
