// GPtrOwnerMap, an ordered map whose pointer values it owns and deletes.
#pragma once
#include "libs/GCL/GMap.h"

// Deletes every value when cleared or destroyed; erasing one entry hands its value back to the
// caller without deleting it. Storing a new pointer under a key that holds one is the caller's
// business: use replace, which deletes the old value. Not copyable.
template <class K, class V, class Compare = std::less<K>>
class GPtrOwnerMap : public GMap<K, V*, Compare> {
public:
    GPtrOwnerMap() = default;
    GPtrOwnerMap(const GPtrOwnerMap&) = delete;
    GPtrOwnerMap& operator=(const GPtrOwnerMap&) = delete;
    ~GPtrOwnerMap() { clear(); }

    void clear() {
        for (auto& entry : *this)
            delete entry.second;
        GMap<K, V*, Compare>::clear();
    }
    // Stores value under key, deleting the value it replaces.
    void replace(const K& key, V* value) {
        auto [it, inserted] = this->try_emplace(key, value);
        if (!inserted && it->second != value) {
            delete it->second;
            it->second = value;
        }
    }
};
