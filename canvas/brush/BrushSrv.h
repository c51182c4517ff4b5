// The service that holds the brush templates the tools and the brush dialog copy from.
#pragma once
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GPtrOwnerVector.h"
#include "libs/GCL/GString.h"

namespace PM {
class Brush;
}

class BrushSrv;
using BrushVector = GPtrOwnerVector<PM::Brush>;
using CbBrushSrvChangedVector = GPtrOwnerVector<GFunctorBase1_void<BrushSrv*>>;

// The templates in their order, owned; the listeners, owned, told of every change of the list.
// No template file is read yet: the list starts empty and fills only through add.
class BrushSrv {
public:
    BrushSrv();
    BrushSrv(const BrushSrv&) = delete;
    BrushSrv& operator=(const BrushSrv&) = delete;
    // Deletes every template and every listener.
    virtual ~BrushSrv();

    // Readies the template list for the tools. There is no template file to read yet, so this
    // succeeds with the list as it is; listeners are not told.
    bool load();

    const BrushVector& brushes() const { return brushes_; }
    // The template at the index; std::out_of_range ("vector") at or beyond the end.
    PM::Brush* brushAt(int index) const;
    // Appends and owns the brush, then tells the listeners.
    void add(PM::Brush* brush);
    // Deletes the first template of exactly that name and tells the listeners; nothing when none.
    void remove(const GString& name);
    // The first template of exactly that name, or null.
    PM::Brush* findByName(const GString& name) const;
    // Owns the listener from now on.
    void addChangeListener(GFunctorBase1_void<BrushSrv*>* listener);
    // Calls every listener in the order they came, with this service.
    void notifyChanged();

private:
    BrushVector brushes_;
    CbBrushSrvChangedVector listeners_;
};
