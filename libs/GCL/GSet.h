// GSet, the system's ordered set.
#pragma once
#include <set>

// Inherits std::set's constructors; contains adds a membership test answered through find.
template <class T, class Compare = std::less<T>>
class GSet : public std::set<T, Compare> {
public:
    using std::set<T, Compare>::set;

    bool contains(const T& value) const { return this->find(value) != this->end(); }
};
