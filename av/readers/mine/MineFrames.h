// The engine's frame types as the mine uses them.
#pragma once

// PROVISIONAL: minimal frames until the engine's own frames land; then this header
// only includes them.
#include "engine/ContextCount.h"
#include "engine/time/TRange.h"

#include <Kernel/RefCount.h>

namespace QuarnAV {

class CMediaFrame : public Kernel::CRefCount, public CContextCount
{
public:
    virtual CMediaFrame* Clone() const = 0;
    virtual LONG GetDataSize() const = 0;
};

template <class T>
class CContextPtr
{
public:
    CContextPtr() = default;
    CContextPtr(T* p) : m_p(p) { Take(m_p); }
    CContextPtr(const CContextPtr& other) : CContextPtr(other.m_p) {}
    ~CContextPtr() { Drop(m_p); }
    CContextPtr& operator=(T* p)
    {
        Take(p);
        Drop(m_p);
        m_p = p;
        return *this;
    }
    CContextPtr& operator=(const CContextPtr& other) { return *this = other.m_p; }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    operator T*() const { return m_p; }

private:
    static void Take(T* p)
    {
        if (p) {
            p->AddRef();
            p->IncrementContextCount();
        }
    }
    static void Drop(T* p)
    {
        if (p) {
            p->DecrementContextCount();
            p->Release();
        }
    }
    T* m_p { nullptr };
};

class CVideoFrame : public CMediaFrame
{
public:
    CMediaFrame* Clone() const override { return new CVideoFrame(*this); }
    LONG GetDataSize() const override { return m_size; }
    void SetDataSizeForTest(LONG size) { m_size = size; }
    LONG m_size { 0 };
    LONG m_tag { 0 };
    ULONG m_fileTag { 0 };
};

class CAudioFrame : public CMediaFrame
{
public:
    CMediaFrame* Clone() const override { return new CAudioFrame(*this); }
    LONG GetDataSize() const override { return m_size; }
    const CTRange& GetLogicalRange() const { return m_logical; }
    void SetLogicalRange(const CTRange& range) { m_logical = range; }
    LONG m_size { 0 };
    CTRange m_logical;
};

class CBitmapAllocator;

} // namespace QuarnAV
