// GObsBool: a boolean whose changes are reported to observer functors.
#pragma once
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GVector.h"

using CbObsBoolVector = GVector<GFunctorBase1_void<bool>*>;

class GObsBool {
public:
    GObsBool() = default;
    // Deletes every observer.
    virtual ~GObsBool();
    GObsBool(const GObsBool&) = delete;
    GObsBool& operator=(const GObsBool&) = delete;

    bool get() const { return value; }
    // A change calls every observer with the new value, in the order they were added; setting
    // the value it already has calls none.
    void set(bool v);
    GObsBool& operator=(bool v)
    {
        set(v);
        return *this;
    }
    void toggle() { set(!value); }
    // The flag owns the observer from now on.
    void addObserver(GFunctorBase1_void<bool>* observer);
    // Takes the observer out and deletes it (one that goes away before the flag withdraws its
    // observer this way); unknown observers are ignored. Safe while the flag notifies.
    void removeObserver(GFunctorBase1_void<bool>* observer);

private:
    bool value = false;
    CbObsBoolVector observers;
};
