// Compound actions that record a single picture operation built from their constructor data.
#pragma once
#include "model/undo/Action.h"

#include "libs/GCL/GString.h"
#include "libs/GCL/GStringTable.h"

#include <new>
#include <tuple>
#include <utility>

// An action on the whole picture: buildOps appends Op(picture, args...); named by message text NameId.
template <class Op, int NameId, class... Args>
class OneOpPictureAction : public CompoundPictureAction {
public:
    explicit OneOpPictureAction(PM::Picture* picture, Args... args)
        : CompoundPictureAction(picture), args_(std::move(args)...)
    {
    }
    GString name() const override { return LoadRStrG(NameId); }
    bool buildOps() override
    {
        return std::apply([this](const Args&... a) { return addOp(new (std::nothrow) Op(picture_, a...)); }, args_);
    }

private:
    std::tuple<Args...> args_;
};

// An action on one layer: buildOps appends Op(picture, layer index, args...).
template <class Op, int NameId, class... Args>
class OneOpLayerAction : public LayerAction {
public:
    OneOpLayerAction(PM::Picture* picture, int layerIndex, Args... args)
        : LayerAction(picture, layerIndex), args_(std::move(args)...)
    {
    }
    GString name() const override { return LoadRStrG(NameId); }
    bool buildOps() override
    {
        return std::apply([this](const Args&... a) { return addOp(new (std::nothrow) Op(picture_, layerIndex_, a...)); },
                          args_);
    }

private:
    std::tuple<Args...> args_;
};
