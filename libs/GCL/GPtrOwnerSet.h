// GPtrOwnerSet, an ordered set of pointers that deletes the elements still in it.
#pragma once
#include "libs/GCL/GSet.h"

// Deletes the elements still in it when cleared or destroyed; erasing one element hands it back
// to the caller without deleting it. Not copyable.
template <class T, class Compare = std::less<T*>>
class GPtrOwnerSet : public GSet<T*, Compare> {
public:
    GPtrOwnerSet() = default;
    GPtrOwnerSet(const GPtrOwnerSet&) = delete;
    GPtrOwnerSet& operator=(const GPtrOwnerSet&) = delete;
    ~GPtrOwnerSet() { clear(); }

    void clear() {
        for (T* p : *this)
            delete p;
        GSet<T*, Compare>::clear();
    }
};
