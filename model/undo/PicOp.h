// Picture operations: elementary, repeatable changes of a picture that the undo actions record.
#pragma once
#include "model/undo/Action.h"
#include "model/undo/ClipRect.h"

#include "libs/GCL/GPoint.h"

#include <cstdint>

class GStream;

namespace PM {
class Layer;
class Picture;
}

// One change of a picture. Calc-reverse operations compute their inverse; backup operations save
// what they touch into a stream before they run and are undone by restoring it.
class PicOp {
public:
    explicit PicOp(PM::Picture* picture) : picture_(picture) {}
    PicOp(const PicOp&) = delete;
    PicOp& operator=(const PicOp&) = delete;
    virtual ~PicOp();

    virtual bool isCalcReverse() const = 0;
    virtual OperationTarget targetKind() const = 0;
    // The area in picture coordinates that doing or undoing changes.
    virtual ClipRect affectedRect() const = 0;
    // The operation changes the size of the picture (target 0) or of its layer (target 1).
    virtual bool changesSize() const { return false; }
    virtual int layerIndex() const { return -1; }
    virtual bool changesPixels() const { return false; }
    virtual bool changesAlpha() const { return false; }
    virtual bool changesEffectPixMap() const { return false; }
    virtual bool changesPaintMask() const { return false; }
    [[nodiscard]] virtual bool doIt() = 0;
    [[nodiscard]] virtual bool undoIt() = 0;
    // Writes the state the operation touches; reads it back into the picture.
    [[nodiscard]] virtual bool saveBackup(GStream& stream) = 0;
    [[nodiscard]] virtual bool restoreBackup(GStream& stream) = 0;

    PM::Picture* picture() const { return picture_; }
    // Adds the affected rectangle to the picture's dirty area (pixel targets only).
    void invalidateAffected();

protected:
    PM::Picture* picture_;
};

class CalcReversePicOp : public PicOp {
public:
    using PicOp::PicOp;
    bool isCalcReverse() const override { return true; }
    bool doIt() override;
    bool undoIt() override;
    bool saveBackup(GStream&) override { return false; }
    bool restoreBackup(GStream&) override { return false; }
    // The operation's own work, forward or backward.
    [[nodiscard]] virtual bool apply(bool reverse) = 0;
};

class CalcReverseLayerPicOp : public CalcReversePicOp {
public:
    CalcReverseLayerPicOp(PM::Picture* picture, int layerIndex) : CalcReversePicOp(picture), layerIndex_(layerIndex) {}
    OperationTarget targetKind() const override { return TargetLayer; }
    // targetRect moved by the layer's present position; empty without the layer.
    ClipRect affectedRect() const override;
    int layerIndex() const override { return layerIndex_; }
    // Rectangle inside the layer, in layer coordinates.
    virtual ClipRect targetRect() const = 0;

protected:
    PM::Layer* layer() const;
    int layerIndex_;
};

class BackupPicOp : public PicOp {
public:
    using PicOp::PicOp;
    bool isCalcReverse() const override { return false; }
    bool doIt() override;
    // Undo goes through restoreBackup, never by computation.
    bool undoIt() override { return false; }
    [[nodiscard]] virtual bool execute() = 0;
};

// Saves and restores the whole picture: its size, the selection and every layer's pixels.
class BackupAllPicOp : public BackupPicOp {
public:
    using BackupPicOp::BackupPicOp;
    OperationTarget targetKind() const override { return TargetPicture; }
    ClipRect affectedRect() const override;
    bool changesSize() const override { return true; }
    bool saveBackup(GStream& stream) override;
    bool restoreBackup(GStream& stream) override;
};

// Saves and restores a rectangle of one layer's maps (those whose change flags are set).
class BackupLayerPicOp : public BackupPicOp {
public:
    // The layer must exist: its position is recorded now.
    BackupLayerPicOp(PM::Picture* picture, int layerIndex);
    OperationTarget targetKind() const override { return TargetLayer; }
    // targetRect moved by the position recorded at construction.
    ClipRect affectedRect() const override;
    int layerIndex() const override { return layerIndex_; }
    bool saveBackup(GStream& stream) override;
    bool restoreBackup(GStream& stream) override;
    virtual ClipRect targetRect() const = 0;
    // The first backup is taken from the saved copies of the maps instead of the maps.
    virtual bool usesAlternateTarget() const { return false; }

protected:
    PM::Layer* layer() const;
    int layerIndex_;
    bool alternateUsed_ = false;
    GPoint position_;
};

class EffectSessionBackupLayerPicOp : public BackupLayerPicOp {
public:
    EffectSessionBackupLayerPicOp(PM::Picture* picture, int layerIndex, uint8_t effectId, bool inSession)
        : BackupLayerPicOp(picture, layerIndex), effectId_(effectId), inSession_(inSession) {}
    bool changesPixels() const override { return !inSession_; }
    bool changesAlpha() const override { return !inSession_; }
    bool changesEffectPixMap() const override { return inSession_ && effectId_ == 36; }
    bool changesPaintMask() const override { return inSession_; }

protected:
    uint8_t effectId_;
    bool inSession_;
};

// A layer operation that cannot be recorded for undo (run directly by the picture).
class NoBackupLayerPicOp : public BackupPicOp {
public:
    NoBackupLayerPicOp(PM::Picture* picture, int layerIndex) : BackupPicOp(picture), layerIndex_(layerIndex) {}
    OperationTarget targetKind() const override { return TargetLayer; }
    ClipRect affectedRect() const override;
    int layerIndex() const override { return layerIndex_; }
    bool saveBackup(GStream&) override { return false; }
    bool restoreBackup(GStream&) override { return false; }
    virtual ClipRect targetRect() const = 0;

protected:
    PM::Layer* layer() const;
    int layerIndex_;
};

// Saves and restores the selection's bounds and the mask bytes of a rectangle.
class BackupSelectionPicOp : public BackupPicOp {
public:
    using BackupPicOp::BackupPicOp;
    OperationTarget targetKind() const override { return TargetSelection; }
    ClipRect affectedRect() const override { return targetRect(); }
    bool saveBackup(GStream& stream) override;
    bool restoreBackup(GStream& stream) override;
    // In picture coordinates.
    virtual ClipRect targetRect() const = 0;
    virtual bool usesAlternateTarget() const { return false; }

protected:
    bool alternateUsed_ = false;
};
