// Drag sources and drop targets of windows: handler objects offer or accept one format each.
#pragma once
#include "libs/GCL/GClipboardFormat.h"
#include "libs/GCL/GPoint.h"
#include "libs/GCL/GVector.h"

#include <cstddef>
#include <cstdint>

// Offers the dragged data in one format. Owned by its creator.
class GDropSourceTypeHandler {
public:
    virtual GClipboardFormat format() = 0;
    // A block holding the data in that format; the handler keeps it.
    virtual HGLOBAL data() = 0;
    virtual ~GDropSourceTypeHandler() = default;
};

// Accepts dropped data in one format. Owned by its creator.
class GDropTargetTypeHandler {
public:
    virtual GClipboardFormat format() = 0;
    // The dropped bytes (size of them: a handler reads nothing beyond it, whatever the data
    // claims) and the drop point in screen coordinates.
    virtual void drop(const void* data, std::size_t size, const GPoint& screenPoint) = 0;
    virtual ~GDropTargetTypeHandler() = default;
};

// Ends a drag when Escape was pressed (cancel) or the left button is up (drop).
class GDropSourceWrapper : public IDropSource {
public:
    HRESULT QueryInterface(InterfaceId id, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT QueryContinueDrag(bool escapePressed, std::uint32_t keyState) override;
    HRESULT GiveFeedback(std::uint32_t effect) override;

private:
    ~GDropSourceWrapper() override = default;
    std::atomic<std::uint32_t> refs{1};
};

// Lives while a drag of this program runs (doDragDrop holds one), so that a drop target can tell
// its own program's drags from those of other programs.
class GDragRunning {
public:
    GDragRunning();
    ~GDragRunning();
    GDragRunning(const GDragRunning&) = delete;
    GDragRunning& operator=(const GDragRunning&) = delete;
    static bool any();
};

// The formats a window offers when a drag starts from it, in the order added.
class GDropSource {
public:
    // False for null; the same handler may be added twice.
    bool addTypeHandler(GDropSourceTypeHandler* handler);
    // Removes the first occurrence; false when absent.
    bool removeTypeHandler(GDropSourceTypeHandler* handler);
    bool hasTypeHandler(GDropSourceTypeHandler* handler) const;
    // Runs a drag of every handler's data, copy and move allowed: 0 dropped (effect 1 copy,
    // 2 move), 1 cancelled, 2 failed (no handlers, no data); effect 0 unless dropped.
    [[nodiscard]] int doDragDrop(int& effect);

private:
    GVector<GDropSourceTypeHandler*> handlers;
};

class GDropTarget;

// Picks the first handler of its target whose format the drag carries, and hands it the data on
// the drop. The effect: Ctrl gives copy, else Shift move (when allowed); otherwise move, else
// copy, else none.
class GDropTargetWrapper : public IDropTarget {
public:
    explicit GDropTargetWrapper(GDropTarget* owner) : owner(owner) {}
    HRESULT QueryInterface(InterfaceId id, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT DragEnter(IDataObject* data, std::uint32_t keyState, POINTL point, std::uint32_t* effect) override;
    HRESULT DragOver(std::uint32_t keyState, POINTL point, std::uint32_t* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* data, std::uint32_t keyState, POINTL point, std::uint32_t* effect) override;

    static std::uint32_t chooseEffect(std::uint32_t keyState, std::uint32_t allowed);

private:
    friend class GDropTarget;
    ~GDropTargetWrapper() override = default;
    GDropTarget* owner;
    std::atomic<std::uint32_t> refs{1};
    std::uint32_t window = 0;
    GDropTargetTypeHandler* current = nullptr;
};

// Drops on one window, handled by the first handler whose format the drag carries.
class GDropTarget {
public:
    GDropTarget() = default;
    // Revokes the registration.
    ~GDropTarget();
    GDropTarget(const GDropTarget&) = delete;
    GDropTarget& operator=(const GDropTarget&) = delete;

    // False for window 0 or when the system refuses the registration.
    [[nodiscard]] bool registerWindow(std::uint32_t window);
    // False when not registered or the system refuses.
    bool revoke();
    // False for null; handlers added later take part in later drags.
    bool addTypeHandler(GDropTargetTypeHandler* handler);
    const GVector<GDropTargetTypeHandler*>& getHandlers() const { return handlers; }

private:
    GDropTargetWrapper* wrapper = nullptr;
    GVector<GDropTargetTypeHandler*> handlers;
};
