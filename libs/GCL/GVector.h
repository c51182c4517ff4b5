// GVector, the system's vector: the standard vector with the few look-ups its callers share.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

template <class T>
class GVector : public std::vector<T> {
public:
    using std::vector<T>::vector;

    bool contains(const T& value) const { return std::find(this->begin(), this->end(), value) != this->end(); }
    // Position of the first element equal to value, -1 when there is none.
    std::ptrdiff_t indexOf(const T& value) const {
        const auto it = std::find(this->begin(), this->end(), value);
        return it == this->end() ? -1 : it - this->begin();
    }
    void prepend(const T& value) { this->insert(this->begin(), value); }
    // Erases the first element equal to value; false when there is none.
    bool removeFirst(const T& value) {
        const auto it = std::find(this->begin(), this->end(), value);
        if (it == this->end())
            return false;
        this->erase(it);
        return true;
    }
};
