// GParamSet: typed stores and reads, deep copies, merge and comparison.
#include "libs/GCL/GParamSet.h"

#include <memory>

#include "libs/GCL/GDebugMessage.h"

namespace {

constexpr const char* kSource = "libs/GCL/GParamSet.cpp";

} // namespace

// Sets match when each name of this set is found in other with an equal value; with equal sizes
// and unique map keys, this means both sides hold the same names. The typeId test must come first,
// because it is what makes the static_cast valid.
bool GParamSet::equals(const GParam& other) const {
    if (other.typeId() != typeId())
        return false;
    const auto& o = static_cast<const GParamSet&>(other);
    if (o.params_.size() != params_.size())
        return false;
    for (const auto& [name, value] : params_) {
        const auto it = o.params_.find(name);
        if (it == o.params_.end() || !value->equals(*it->second))
            return false;
    }
    return true;
}

// The unique_ptr deletes the partial copy if a value's clone throws GExNoMemory inside assign;
// release hands ownership to the caller only on success.
GParamSet* GParamSet::clone() const {
    auto copy = std::make_unique<GParamSet>();
    copy->assign(*this);
    return copy.release();
}

void GParamSet::clear() { params_.clear(); }

GParamSet& GParamSet::assign(const GParamSet& other) {
    // Without this test, clear would delete this set's own values before they could be cloned.
    if (&other == this)
        return *this;
    clear();
    for (const auto& [name, value] : other.params_)
        params_.replace(name, value->clone());
    return *this;
}

void GParamSet::merge(const GParamSet* other) {
    // Merging a set into itself would only replace each value with a copy of itself, so it is
    // skipped.
    if (!other || other == this)
        return;
    for (const auto& [name, value] : other->params_)
        params_.replace(name, value->clone());
}

bool GParamSet::hasParam(const GString& name, uint8_t kind) const {
    // Goes through param rather than fetch, which is why it never writes a debug message.
    const GParam* p = param(name);
    return p && p->typeId() == kind;
}

const GParam* GParamSet::param(const GString& name) const {
    const auto it = params_.find(name);
    return it == params_.end() ? nullptr : it->second;
}

template <class C, class T>
bool GParamSet::store(const GString& name, const T* values, int32_t n) {
    // A present value of the same kind is refilled in place. An absent name or another kind gets a
    // new object, and replace deletes the value of the other kind. If setValues throws, the
    // unique_ptr frees the new object and the map stays as it was.
    const auto it = params_.find(name);
    if (it != params_.end() && it->second->typeId() == C::kKind) {
        // The value object stays; it takes new storage only for a new count.
        static_cast<C*>(it->second)->setValues(values, n);
        return true;
    }
    auto fresh = std::make_unique<C>();
    fresh->setValues(values, n);
    params_.replace(name, fresh.release());
    return true;
}

template <class C, class T>
bool GParamSet::fetch(const GString& name, T* out, int32_t n) const {
    const GParam* p = param(name);
    if (!p) {
        // C() is a temporary built only to name the element kind in the message.
        debugMessage("GParamSet: Parameter '" + name + "' (" + C().elementTypeName() + ") not found!", kSource,
                     __LINE__);
        return false;
    }
    // A count mismatch also fails here and is reported as a type mismatch: a stored Int[4] read
    // with n = 1 gives "Int[4] -> Int".
    if (p->typeId() == C::kKind && static_cast<const C*>(p)->getValues(out, n))
        return true;
    debugMessage("GParamSet: Parameter '" + name + "' - type mismatch: " + p->typeName() + " -> " +
                     C().elementTypeName(),
                 kSource, __LINE__);
    return false;
}

bool GParamSet::setValues(const GString& name, const unsigned char* v, int32_t n) { return store<GParamUChar>(name, v, n); }
bool GParamSet::setValues(const GString& name, const int32_t* v, int32_t n) { return store<GParamInt>(name, v, n); }
bool GParamSet::setValues(const GString& name, const uint32_t* v, int32_t n) { return store<GParamUInt>(name, v, n); }
bool GParamSet::setValues(const GString& name, const float* v, int32_t n) { return store<GParamFloat>(name, v, n); }
bool GParamSet::setValues(const GString& name, const double* v, int32_t n) { return store<GParamDouble>(name, v, n); }
bool GParamSet::setValues(const GString& name, const bool* v, int32_t n) { return store<GParamBool>(name, v, n); }
bool GParamSet::setValues(const GString& name, const GString* v, int32_t n) { return store<GParamString>(name, v, n); }

bool GParamSet::getValues(const GString& name, unsigned char* out, int32_t n) const { return fetch<GParamUChar>(name, out, n); }
bool GParamSet::getValues(const GString& name, int32_t* out, int32_t n) const { return fetch<GParamInt>(name, out, n); }
bool GParamSet::getValues(const GString& name, uint32_t* out, int32_t n) const { return fetch<GParamUInt>(name, out, n); }
bool GParamSet::getValues(const GString& name, float* out, int32_t n) const { return fetch<GParamFloat>(name, out, n); }
bool GParamSet::getValues(const GString& name, double* out, int32_t n) const { return fetch<GParamDouble>(name, out, n); }
bool GParamSet::getValues(const GString& name, bool* out, int32_t n) const { return fetch<GParamBool>(name, out, n); }
bool GParamSet::getValues(const GString& name, GString* out, int32_t n) const { return fetch<GParamString>(name, out, n); }
