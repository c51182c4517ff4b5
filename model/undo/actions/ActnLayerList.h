// The undo steps that add and remove objects, and the compound steps built on them: merging,
// cutting, and new objects from the selection, the background or another object.
#pragma once
#include "model/undo/Action.h"

#include "libs/GCL/GString.h"

class GTmpFileStream;

namespace PM {
class Layer;
class Object;
}

// Adds or removes a whole layer: repaints the layer's rectangle and the overlays, and reports no
// per-layer change, size change or paint-mask change of its own.
class LayerListAction : public PictureAction {
public:
    using PictureAction::PictureAction;
    bool run(bool) override { return false; }
    OperationTargetRects operationTargetRects() const override;
    LayersChanges layersChanges() const override { return {}; }
    bool changesPictureSize() const override { return false; }
    bool changesPaintMask() const override { return false; }

protected:
    // Recorded by prepare.
    ClipRect rect_;
};

// Inserts a layer at insertIndex and makes it current; undone, it leaves the picture and
// currentAfterUndo becomes current. While not in the picture the layer is the action's: destroying
// an action that is not done deletes it.
class ActnAddLayer : public LayerListAction {
public:
    ActnAddLayer(PM::Picture* picture, PM::Layer* layer, int insertIndex, int currentAfterUndo);
    ~ActnAddLayer() override;

    GString name() const override;
    bool prepare() override;
    bool toggle() override;

    PM::Layer* layer() const { return layer_; }

private:
    PM::Layer* layer_;
    int insertIndex_;
    int currentAfterUndo_;
};

// A shadow inserted at index, which also becomes current after undo.
class ActnAddShadow : public ActnAddLayer {
public:
    ActnAddShadow(PM::Picture* picture, PM::Layer* shadow, int index) : ActnAddLayer(picture, shadow, index, index) {}
    GString name() const override;
};

// A new text object on top; after undo the object current now is current again.
class ActnAddTextLayer : public ActnAddLayer {
public:
    ActnAddTextLayer(PM::Picture* picture, PM::Layer* text);
    GString name() const override;
};

// Deletes the object at index. Preparing saves it to a temporary file; every undo reads a fresh
// layer from there and inserts it at the index again.
class ActnRemoveLayer : public LayerListAction {
public:
    ActnRemoveLayer(PM::Picture* picture, int index) : LayerListAction(picture), index_(index) {}
    ~ActnRemoveLayer() override;

    GString name() const override;
    bool prepare() override;
    bool toggle() override;
    int64_t backupSize() const override { return backupBytes_; }

private:
    int index_;
    GTmpFileStream* backup_ = nullptr;
    int64_t backupBytes_ = 0;
};

// Merges every object into the background from the bottom up, then deletes them from the top down.
class ActnMergeAllLayers : public CompoundPictureAction {
public:
    using CompoundPictureAction::CompoundPictureAction;
    GString name() const override;
    bool buildOps() override;
};

// Deletes the current object; with the background current, fills the selected area (or the whole
// background) with opaque black.
class ActnCut : public CompoundPictureAction {
public:
    using CompoundPictureAction::CompoundPictureAction;
    GString name() const override;
    bool buildOps() override;
};

// A new object from the selected area right above the current layer, then the selection cleared.
class ActnCreateObjectFromSelection : public CompoundPictureAction {
public:
    ActnCreateObjectFromSelection(PM::Picture* picture, int currentIndex)
        : CompoundPictureAction(picture), currentIndex_(currentIndex)
    {
    }
    GString name() const override;
    bool buildOps() override;

private:
    int currentIndex_;
};

// Merges object L into layer M, then deletes L.
class ActnMergeLayer : public LayerAction {
public:
    ActnMergeLayer(PM::Picture* picture, int layerIndex, int intoIndex) : LayerAction(picture, layerIndex), into_(intoIndex) {}
    GString name() const override;
    bool buildOps() override;

private:
    int into_;
};

// A copy of layer L inserted right above it; fails when no copy can be made.
class ActnCreateObjectFromLayer : public LayerAction {
public:
    using LayerAction::LayerAction;
    bool buildOps() override;
};

class ActnCreateObjectFromBackground : public ActnCreateObjectFromLayer {
public:
    explicit ActnCreateObjectFromBackground(PM::Picture* picture) : ActnCreateObjectFromLayer(picture, 0) {}
    GString name() const override;
};

class ActnCreateObjectFromObject : public ActnCreateObjectFromLayer {
public:
    using ActnCreateObjectFromLayer::ActnCreateObjectFromLayer;
    GString name() const override;
};
