// The way a pixel routine runs (plain code, SSE2, AVX2, ...): the fastest the processor offers,
// unless a test or benchmark picks another one that the processor has, to compare the ways or
// hold them to the same bytes.
#pragma once
#include <atomic>

// Whether the processor runs AVX2; asked once. False off x86.
inline bool gcpuHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

// Whether the processor has the fused multiply-add of AVX2's generation (FMA3); asked once. False
// off x86.
inline bool gcpuHasFma()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("fma") != 0;
    }();
    return has;
#else
    return false;
#endif
}

// Whether the processor runs AVX-512 with byte permutes (F, BW and VBMI); asked once. False off x86.
inline bool gcpuHasAvx512Vbmi()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi");
    }();
    return has;
#else
    return false;
#endif
}

// Whether the processor runs AVX-512 F, BW, DQ and VL, what compiled sixteen-lane vector code
// may use; asked once. False off x86.
inline bool gcpuHasAvx512Wide()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    }();
    return has;
#else
    return false;
#endif
}

template <class Path>
class GPathChoice {
public:
    GPathChoice(Path (*fastest)(), bool (*available)(Path)) : fastest_(fastest), available_(available) {}
    Path current() const
    {
        const int chosen = chosen_.load(std::memory_order_relaxed);
        return chosen < 0 ? fastest_() : Path(chosen);
    }
    // A path the processor lacks is ignored.
    void choose(Path path)
    {
        if (available_(path))
            chosen_.store(int(path), std::memory_order_relaxed);
    }
    void reset() { chosen_.store(-1, std::memory_order_relaxed); }

private:
    Path (*fastest_)();
    bool (*available_)(Path);
    std::atomic<int> chosen_{-1};
};
