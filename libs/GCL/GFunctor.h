// Bound member-function callbacks with one or two arguments, the way events travel upward.
#pragma once

// A callback taking one argument. Whoever is handed a callback owns and deletes it.
template <class A>
class GFunctorBase1_void {
public:
    virtual ~GFunctorBase1_void() = default;
    virtual void operator()(A arg) = 0;
    // Equal callbacks call the same thing; the base knows only identity.
    virtual bool equals(const GFunctorBase1_void& other) const { return this == &other; }
};

// Calls owner->member(arg).
template <class O, class A>
class GFunctor1_void : public GFunctorBase1_void<A> {
public:
    using Member = void (O::*)(A);
    GFunctor1_void(O* owner, Member member) : owner_(owner), member_(member) {}

    void operator()(A arg) override { (owner_->*member_)(arg); }
    // Equal when both bind the same owner object and the same member function.
    bool equals(const GFunctorBase1_void<A>& other) const override {
        const auto* o = dynamic_cast<const GFunctor1_void*>(&other);
        return o && o->owner_ == owner_ && o->member_ == member_;
    }

private:
    O* owner_;
    Member member_;
};

// A callback taking two arguments. Whoever is handed a callback owns and deletes it.
template <class A, class B>
class GFunctorBase2_void {
public:
    virtual ~GFunctorBase2_void() = default;
    virtual void operator()(A a, B b) = 0;
    virtual bool equals(const GFunctorBase2_void& other) const { return this == &other; }
};

// Calls owner->member(a, b).
template <class O, class A, class B>
class GFunctor2_void : public GFunctorBase2_void<A, B> {
public:
    using Member = void (O::*)(A, B);
    GFunctor2_void(O* owner, Member member) : owner_(owner), member_(member) {}

    void operator()(A a, B b) override { (owner_->*member_)(a, b); }
    bool equals(const GFunctorBase2_void<A, B>& other) const override {
        const auto* o = dynamic_cast<const GFunctor2_void*>(&other);
        return o && o->owner_ == owner_ && o->member_ == member_;
    }

private:
    O* owner_;
    Member member_;
};

template <class A>
bool operator==(const GFunctorBase1_void<A>& a, const GFunctorBase1_void<A>& b) {
    return a.equals(b);
}

template <class A, class B>
bool operator==(const GFunctorBase2_void<A, B>& a, const GFunctorBase2_void<A, B>& b) {
    return a.equals(b);
}

// Puts an owned object (a listener, typically) into its slot: the one there before is deleted,
// unless it is the very object being put in again.
template <class T>
void replaceOwned(T*& slot, T* value)
{
    if (value != slot)
        delete slot;
    slot = value;
}
