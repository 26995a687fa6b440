// The pointer through which frames are handed out to contexts that use them (the
// media-request service, dispatch threads, playback devices). Besides a
// reference it keeps the frame's context count, taken after the reference and
// given up before it, so the frame is alive whenever its context count is above
// zero. A pointer is used by one thread at a time; the frame may be shared by
// many.
#pragma once

#include <utility>

namespace QuarnAV {

template <class T>
class CContextPtr
{
public:
    CContextPtr() noexcept = default;
    CContextPtr(std::nullptr_t) noexcept {}
    CContextPtr(T* frame) noexcept : m_p(frame) { Take(m_p); }
    CContextPtr(const CContextPtr& other) noexcept : CContextPtr(other.m_p) {}
    // Moves the hold as it is: neither count changes.
    CContextPtr(CContextPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ~CContextPtr() { Drop(m_p); }

    // Takes the new frame first, so assigning the frame already held, or one
    // only the old frame keeps alive, is safe.
    CContextPtr& operator=(T* frame) noexcept
    {
        Take(frame);
        Drop(std::exchange(m_p, frame));
        return *this;
    }
    CContextPtr& operator=(const CContextPtr& other) noexcept { return *this = other.m_p; }
    CContextPtr& operator=(CContextPtr&& other) noexcept
    {
        if (this != &other)
            Drop(std::exchange(m_p, std::exchange(other.m_p, nullptr)));
        return *this;
    }

    void Reset() noexcept { Drop(std::exchange(m_p, nullptr)); }

    T* Get() const noexcept { return m_p; }
    operator T*() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

private:
    static void Take(T* frame) noexcept
    {
        if (frame) {
            frame->AddRef();
            frame->IncrementContextCount();
        }
    }
    static void Drop(T* frame) noexcept
    {
        if (frame) {
            frame->DecrementContextCount();
            frame->Release();
        }
    }

    T* m_p { nullptr };
};

} // namespace QuarnAV
