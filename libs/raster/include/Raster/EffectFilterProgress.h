// CEffectFilterProgress: how a running filter reports its progress and learns
// that it should stop. Filters call SetProgress with values of their own
// range (0..100 unless told otherwise) and stop early when IsCancelled
// answers true; the holder reads the value scaled to its desired range.
#pragma once

#include <atomic>

class CEffectFilterProgress
{
public:
    virtual ~CEffectFilterProgress() = default;

    // The range GetProgress answers in.
    void SetProgressDesiredRange(int lowest, int highest);
    // A filter's progress in percent (clamped to 0..100).
    void SetProgress(int percent);
    int GetProgress() const;
    // Whether the running filter should stop; asked between rows.
    virtual bool IsCancelled() const { return false; }

private:
    std::atomic<int> m_percent { 0 };
    std::atomic<int> m_lowest { 0 };
    std::atomic<int> m_highest { 100 };
};
