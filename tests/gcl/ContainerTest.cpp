// The container wrappers, the owning containers and the bound callbacks.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GMap.h"
#include "libs/GCL/GPtrOwnerMap.h"
#include "libs/GCL/GPtrOwnerSet.h"
#include "libs/GCL/GPtrOwnerVector.h"
#include "libs/GCL/GSet.h"
#include "libs/GCL/GString.h"
#include "libs/GCL/GVector.h"

namespace {

// Counts its own destructions so that the tests see exactly what an owner deleted.
struct Tracked {
    // The counter is only pointed at, never owned, so it must outlive every Tracked built on it;
    // each destruction adds exactly one, whichever owner or caller deletes it.
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() { ++*deaths; }
    int* deaths;
};

} // namespace

// After prepend the vector is {7, 3, 1, 3}, so indexOf(3) answers the first match at 1 rather than
// 3, and a missing value answers -1.
TEST(GVector, LookupsAndRemoval) {
    GVector<int> v{3, 1, 3};
    v.prepend(7);
    EXPECT_EQ(v, (GVector<int>{7, 3, 1, 3}));
    EXPECT_TRUE(v.contains(1));
    EXPECT_FALSE(v.contains(9));
    EXPECT_EQ(v.indexOf(3), 1);
    EXPECT_EQ(v.indexOf(9), -1);
    EXPECT_TRUE(v.removeFirst(3)); // only the first of two
    EXPECT_EQ(v, (GVector<int>{7, 1, 3}));
    EXPECT_FALSE(v.removeFirst(9));
}

// Keys iterate in plain byte order, not case-folded: 'B' (0x42) comes before 'a' (0x61) and 'b'
// (0x62), giving B, ab, b.
TEST(GMapAndGSet, OrderedByGStringBytes) {
    GMap<GString, int> m;
    m[GString("b")] = 2;
    m[GString("B")] = 1;
    m[GString("ab")] = 3;
    std::vector<std::string> keys;
    for (const auto& [k, v] : m)
        keys.emplace_back(k.c_str());
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "ab", "b"}));
    EXPECT_TRUE(m.contains(GString("ab")));
    EXPECT_EQ(m.valueOr(GString("zz"), -1), -1);
    EXPECT_EQ(m.valueOr(GString("b"), -1), 2);

    // The repeated 5 in the initializer collapses into one member, so three values give a size of
    // two.
    GSet<int> s{5, 1, 5};
    EXPECT_EQ(s.size(), 2u);
    EXPECT_TRUE(s.contains(5));
    EXPECT_FALSE(s.contains(2));
}

TEST(GPtrOwners, DeleteWhatTheyStillHold) {
    int deaths = 0;
    {
        GPtrOwnerVector<Tracked> v;
        for (int i = 0; i < 3; ++i)
            v.push_back(new Tracked(&deaths));
        // take(1) hands out the middle element and drops it from the vector without deleting it;
        // an index past the new end (2) or a negative one answers null.
        Tracked* taken = v.take(1);
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(v.size(), 2u);
        EXPECT_EQ(v.take(2), nullptr);
        EXPECT_EQ(v.take(-1), nullptr);
        EXPECT_EQ(deaths, 0);
        delete taken;
        EXPECT_EQ(deaths, 1);
        // clear deletes the two elements still held, so the count goes from the one taken to
        // three.
        v.clear();
        EXPECT_EQ(deaths, 3);
        EXPECT_TRUE(v.empty());
        v.push_back(new Tracked(&deaths));
        // The moved-from vector gives up its element, so only the new owner deletes it at scope
        // end, bringing the count to four.
        GPtrOwnerVector<Tracked> moved(std::move(v));
        EXPECT_EQ(moved.size(), 1u);
    }
    EXPECT_EQ(deaths, 4); // the moved element died once, with its new owner

    deaths = 0;
    Tracked* kept = nullptr;
    {
        GPtrOwnerSet<Tracked> s;
        kept = new Tracked(&deaths);
        s.insert(kept);
        s.insert(new Tracked(&deaths));
        s.erase(kept); // removal does not delete
        EXPECT_EQ(deaths, 0);
    }
    // Only the element still in the set is deleted at scope end; kept was erased first and has to
    // be deleted by hand below.
    EXPECT_EQ(deaths, 1);
    delete kept;

    deaths = 0;
    {
        GPtrOwnerMap<int, Tracked> m;
        m.replace(1, new Tracked(&deaths));
        m.replace(2, new Tracked(&deaths));
        m.replace(1, new Tracked(&deaths)); // the old value of key 1 goes
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(m.size(), 2u);
    }
    // Destruction deletes the two values left in the map, so the replaced one plus these two make
    // three.
    EXPECT_EQ(deaths, 3);
}

namespace {

// Each call is recorded as text with its member and arguments, so the tests can compare both the
// order and the values of calls.
struct Listener {
    std::vector<std::string> calls;
    void onInt(int v) { calls.push_back("int " + std::to_string(v)); }
    void onOther(int v) { calls.push_back("other " + std::to_string(v)); }
    void onPair(int a, bool b) { calls.push_back("pair " + std::to_string(a) + (b ? " true" : " false")); }
};

} // namespace

TEST(GFunctor, CallsTheBoundMemberAndComparesByOwnerAndMember) {
    Listener a, b;
    GFunctor1_void<Listener, int> fa(&a, &Listener::onInt);
    // Calling through the base reference still reaches onInt on a, and b stays untouched.
    GFunctorBase1_void<int>& base = fa;
    base(5);
    EXPECT_EQ(a.calls, (std::vector<std::string>{"int 5"}));
    EXPECT_TRUE(b.calls.empty());

    GFunctor2_void<Listener, int, bool> pair(&b, &Listener::onPair);
    GFunctorBase2_void<int, bool>& base2 = pair;
    base2(3, true);
    EXPECT_EQ(b.calls, (std::vector<std::string>{"pair 3 true"}));

    const GFunctor1_void<Listener, int> sameAsFa(&a, &Listener::onInt);
    const GFunctor1_void<Listener, int> otherOwner(&b, &Listener::onInt);
    const GFunctor1_void<Listener, int> otherMember(&a, &Listener::onOther);
    // Equality needs both the same bound object and the same member function: changing either one
    // makes the functors unequal.
    EXPECT_TRUE(fa == sameAsFa);
    EXPECT_FALSE(fa == otherOwner);
    EXPECT_FALSE(fa == otherMember);
    EXPECT_TRUE((pair == GFunctor2_void<Listener, int, bool>(&b, &Listener::onPair)));
    EXPECT_FALSE((pair == GFunctor2_void<Listener, int, bool>(&a, &Listener::onPair)));

    // Owned through the base, as receivers hold them.
    GPtrOwnerVector<GFunctorBase1_void<int>> observers;
    observers.push_back(new GFunctor1_void<Listener, int>(&b, &Listener::onInt));
    observers.push_back(new GFunctor1_void<Listener, int>(&b, &Listener::onOther));
    for (auto* f : observers)
        (*f)(9);
    // The observers run in insertion order, after the pair call already recorded on b.
    EXPECT_EQ(b.calls, (std::vector<std::string>{"pair 3 true", "int 9", "other 9"}));
}
