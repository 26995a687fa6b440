/*
 * Tells which vector instruction sets may be used, combining what the processor reports with
 * process-wide overrides. The answers are chained: AVX-512 VBMI needs AVX2, which needs SSE, so
 * turning off a lower set turns off those above it. Each override is an independent atomic that
 * guards no other data, which is why relaxed order is enough.
 */
#include "Kernel/ProcessorFeatures.h"

#include <atomic>

namespace Kernel {

namespace {

constexpr int kAsk = -1;
// Holds kAsk to go by the processor, 0 for off, or 1 for on whatever the processor reports.
std::atomic<int> g_sseOverride { kAsk };
std::atomic<bool> g_avx2Off { false };
std::atomic<bool> g_vbmiOff { false };

bool ProcessorHasSSE()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("sse");
    return has;
#else
    return false;
#endif
}

bool ProcessorHasAVX2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

bool ProcessorHasAVX512VBMI()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
#else
    return false;
#endif
}

} // namespace

bool IsSSEAvailable()
{
    int forced = g_sseOverride.load(std::memory_order_relaxed);
    return forced == kAsk ? ProcessorHasSSE() : forced != 0;
}

void OverrideSSEAvailable(std::optional<bool> available)
{
    g_sseOverride.store(available ? int(*available) : kAsk, std::memory_order_relaxed);
}

bool IsAVX2Available()
{
    return IsSSEAvailable() && !g_avx2Off.load(std::memory_order_relaxed) && ProcessorHasAVX2();
}

void OverrideAVX2Available(std::optional<bool> available)
{
    // Only an explicit false sets the flag; true and no value both clear it. Unlike the SSE
    // override, this cannot turn AVX2 on where the processor lacks it.
    g_avx2Off.store(available && !*available, std::memory_order_relaxed);
}

bool IsAVX512VBMIAvailable()
{
    return IsAVX2Available() && !g_vbmiOff.load(std::memory_order_relaxed) && ProcessorHasAVX512VBMI();
}

void OverrideAVX512VBMIAvailable(std::optional<bool> available)
{
    g_vbmiOff.store(available && !*available, std::memory_order_relaxed);
}

} // namespace Kernel
