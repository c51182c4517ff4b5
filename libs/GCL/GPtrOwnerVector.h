// GPtrOwnerVector, a vector of pointers that owns and deletes its elements.
#pragma once
#include <cstddef>

#include "libs/GCL/GVector.h"

// Deletes every element when cleared or destroyed. Erasing single elements (erase, removeFirst,
// take) hands them back to the caller without deleting them. Not copyable: two owners of one
// element would delete it twice.
template <class T>
class GPtrOwnerVector : public GVector<T*> {
public:
    GPtrOwnerVector() = default;
    GPtrOwnerVector(const GPtrOwnerVector&) = delete;
    GPtrOwnerVector& operator=(const GPtrOwnerVector&) = delete;
    // A moved-from vector is empty, so nothing is deleted twice.
    GPtrOwnerVector(GPtrOwnerVector&&) noexcept = default;
    ~GPtrOwnerVector() { clear(); }

    // Deletes every element, then empties the vector.
    void clear() {
        for (T* p : *this)
            delete p;
        GVector<T*>::clear();
    }
    // Removes the element at index and hands it to the caller; null when index is out of range.
    T* take(std::ptrdiff_t index) {
        if (index < 0 || static_cast<std::size_t>(index) >= this->size())
            return nullptr;
        T* p = (*this)[static_cast<std::size_t>(index)];
        this->erase(this->begin() + index);
        return p;
    }
};
