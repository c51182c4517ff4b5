// GMap, the system's ordered map: the standard map with a plain look-up.
#pragma once
#include <map>

template <class K, class V, class Compare = std::less<K>>
class GMap : public std::map<K, V, Compare> {
public:
    using std::map<K, V, Compare>::map;

    bool contains(const K& key) const { return this->find(key) != this->end(); }
    // The value stored under key, or fallback when the key is absent.
    V valueOr(const K& key, const V& fallback) const {
        const auto it = this->find(key);
        return it == this->end() ? fallback : it->second;
    }
};
