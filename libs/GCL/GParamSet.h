// Typed parameter values and GParamSet, the named set of them that settings travel in.
#pragma once
#include <cstdint>
#include <new>

#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GPtrOwnerMap.h"
#include "libs/GCL/GPtrOwnerVector.h"
#include "libs/GCL/GString.h"

// A typed value. Kind numbers: 2 UChar, 3 Int, 4 UInt, 5 Float, 6 Double, 7 Bool, 8 String,
// 9 ParamSet (0 and 1 are not used).
class GParam {
public:
    GParam() = default;
    GParam(const GParam&) = delete;
    GParam& operator=(const GParam&) = delete;
    virtual ~GParam() = default;

    virtual uint8_t typeId() const = 0;
    // The kind name; values add "[count]" whenever they hold elements ("Int[4]").
    virtual GString typeName() const = 0;
    // Same kind and equal content.
    virtual bool equals(const GParam& other) const = 0;
    // A new, independent copy of the same class; the caller owns it. Throws GExNoMemory.
    virtual GParam* clone() const = 0;
    // Empty for every kind.
    virtual GString description() const { return GString(); }
};

// A value holding an array of count elements of T (null while nothing was stored).
template <class T>
class GParamValue : public GParam {
public:
    ~GParamValue() override { delete[] values_; }

    GString typeName() const override {
        GString name = elementTypeName();
        if (count_ != 0) {
            GString n;
            n.format("[%d]", count_);
            name += n;
        }
        return name;
    }

    bool equals(const GParam& other) const override {
        if (other.typeId() != typeId())
            return false;
        const auto& o = static_cast<const GParamValue&>(other);
        if (o.count_ != count_)
            return false;
        for (int32_t i = 0; i < count_; ++i)
            if (!(values_[i] == o.values_[i]))
                return false;
        return true;
    }

    GParam* clone() const override {
        GParamValue* copy = createEmpty();
        try {
            copy->setValues(values_, count_);
        } catch (...) {
            delete copy;
            throw;
        }
        return copy;
    }

    // The kind name without count.
    virtual GString elementTypeName() const = 0;
    // A new empty value of the same class.
    virtual GParamValue* createEmpty() const = 0;

    // Stores a copy of n elements (a negative n stores none). A new count takes new storage; an
    // equal count overwrites in place. Throws GExNoMemory when the storage cannot be obtained,
    // leaving the value as it was.
    void setValues(const T* values, int32_t n) {
        if (n < 0)
            n = 0;
        if (n != count_) {
            T* fresh = nullptr;
            if (n > 0) {
                fresh = new (std::nothrow) T[static_cast<size_t>(n)];
                if (!fresh)
                    throw GExNoMemory();
                try {
                    for (int32_t i = 0; i < n; ++i)
                        fresh[i] = values[i];
                } catch (...) {
                    delete[] fresh;
                    throw;
                }
            }
            delete[] values_;
            values_ = fresh;
            count_ = n;
            return;
        }
        for (int32_t i = 0; i < n; ++i)
            values_[i] = values[i];
    }

    // Copies all elements to out when n equals the count; false and out untouched otherwise.
    [[nodiscard]] bool getValues(T* out, int32_t n) const {
        if (n != count_)
            return false;
        for (int32_t i = 0; i < n; ++i)
            out[i] = values_[i];
        return true;
    }

    int32_t count() const { return count_; }

private:
    T* values_ = nullptr;
    int32_t count_ = 0;
};

#define PM_PARAM_KIND(Class, Element, Kind, Name)                                                  \
    class Class : public GParamValue<Element> {                                                    \
    public:                                                                                        \
        static constexpr uint8_t kKind = Kind;                                                     \
        uint8_t typeId() const override { return Kind; }                                           \
        GString elementTypeName() const override { return Name; }                                  \
        Class* createEmpty() const override { return new Class; }                                  \
    };

PM_PARAM_KIND(GParamUChar, unsigned char, 2, "UChar")
PM_PARAM_KIND(GParamInt, int32_t, 3, "Int")
PM_PARAM_KIND(GParamUInt, uint32_t, 4, "UInt")
PM_PARAM_KIND(GParamFloat, float, 5, "Float")
PM_PARAM_KIND(GParamDouble, double, 6, "Double")
PM_PARAM_KIND(GParamBool, bool, 7, "Bool")
PM_PARAM_KIND(GParamString, GString, 8, "String")

#undef PM_PARAM_KIND

// A named set of typed values, itself a value of kind 9. Names are case-sensitive and kept in
// GString order, the order of every walk. The set owns its values; copies are always deep.
//
// Stores always succeed: an absent name is added, a value of another kind is replaced. Reads
// succeed only for a present name of the asked kind and count; otherwise they answer false,
// leave the output untouched and report the fault as a debug message (callers that expect a
// name to be missing ask hasParam first, which never reports).
class GParamSet : public GParam {
public:
    GParamSet() = default;
    GParamSet(const GParamSet& other) : GParam() { assign(other); }
    GParamSet& operator=(const GParamSet& other) { return assign(other); }
    ~GParamSet() override { clear(); }

    uint8_t typeId() const override { return 9; }
    GString typeName() const override { return "ParamSet"; }
    // Another set with the same names and, name by name, equal values; insertion order plays no part.
    bool equals(const GParam& other) const override;
    GParamSet* clone() const override;

    // The set's own name; no operation of the set reads, copies or compares it.
    const GString& name() const { return name_; }
    void setName(const GString& name) { name_ = name; }

    void clear();
    // Clears, then stores clones of other's values; the own name is kept. After a failed clone
    // (GExNoMemory) the set holds the values copied before it.
    GParamSet& assign(const GParamSet& other);
    // Clones of other's values replace or join this set's; names only this set holds stay.
    // Nothing happens for null.
    void merge(const GParamSet* other);

    // The name is present with a value of that kind. Never reports.
    bool hasParam(const GString& name, uint8_t kind) const;
    bool hasBool(const GString& name) const { return hasParam(name, GParamBool::kKind); }
    // The stored value, or null; for looking, not for keeping.
    const GParam* param(const GString& name) const;

    bool setValues(const GString& name, const unsigned char* values, int32_t n);
    bool setValues(const GString& name, const int32_t* values, int32_t n);
    bool setValues(const GString& name, const uint32_t* values, int32_t n);
    bool setValues(const GString& name, const float* values, int32_t n);
    bool setValues(const GString& name, const double* values, int32_t n);
    bool setValues(const GString& name, const bool* values, int32_t n);
    bool setValues(const GString& name, const GString* values, int32_t n);

    [[nodiscard]] bool getValues(const GString& name, unsigned char* out, int32_t n) const;
    [[nodiscard]] bool getValues(const GString& name, int32_t* out, int32_t n) const;
    [[nodiscard]] bool getValues(const GString& name, uint32_t* out, int32_t n) const;
    [[nodiscard]] bool getValues(const GString& name, float* out, int32_t n) const;
    [[nodiscard]] bool getValues(const GString& name, double* out, int32_t n) const;
    [[nodiscard]] bool getValues(const GString& name, bool* out, int32_t n) const;
    [[nodiscard]] bool getValues(const GString& name, GString* out, int32_t n) const;

    bool setUCharArray(const GString& name, const unsigned char* v, int32_t n) { return setValues(name, v, n); }
    bool setInt(const GString& name, int32_t v) { return setValues(name, &v, 1); }
    bool setIntArray(const GString& name, const int32_t* v, int32_t n) { return setValues(name, v, n); }
    bool setUIntArray(const GString& name, const uint32_t* v, int32_t n) { return setValues(name, v, n); }
    bool setFloat(const GString& name, float v) { return setValues(name, &v, 1); }
    bool setDoubleArray(const GString& name, const double* v, int32_t n) { return setValues(name, v, n); }
    bool setBool(const GString& name, bool v) { return setValues(name, &v, 1); }
    bool setString(const GString& name, const GString& v) { return setValues(name, &v, 1); }

    // Results are not marked [[nodiscard]]: loaders of settings rely on a failed read leaving
    // their value as it was.
    bool getUCharArray(const GString& name, unsigned char* out, int32_t n) const { return getValues(name, out, n); }
    bool getInt(const GString& name, int32_t& out) const { return getValues(name, &out, 1); }
    bool getIntArray(const GString& name, int32_t* out, int32_t n) const { return getValues(name, out, n); }
    bool getUIntArray(const GString& name, uint32_t* out, int32_t n) const { return getValues(name, out, n); }
    bool getFloat(const GString& name, float& out) const { return getValues(name, &out, 1); }
    bool getDoubleArray(const GString& name, double* out, int32_t n) const { return getValues(name, out, n); }
    bool getBool(const GString& name, bool& out) const { return getValues(name, &out, 1); }
    bool getString(const GString& name, GString& out) const { return getValues(name, &out, 1); }

private:
    template <class C, class T>
    bool store(const GString& name, const T* values, int32_t n);
    template <class C, class T>
    bool fetch(const GString& name, T* out, int32_t n) const;

    GString name_;
    GPtrOwnerMap<GString, GParam> params_;
};

// An owning vector of sets (presets, for example): taking one out hands it to the caller.
class GParamSetVector : public GPtrOwnerVector<GParamSet> {};
