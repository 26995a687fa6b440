// What travels along an edge of the processing graph. The reference count rules
// the item's life; the user count (pins and cache entries holding it) tells a
// command whether it may change the item in place.
#pragma once

#include <Kernel/RefCount.h>
#include <afx.h>

namespace QuarnAV::Cmd {

class CData : public CObject, public Kernel::CRefCount
{
    DECLARE_DYNAMIC(CData)

public:
    CData() = default;
    CData(const CData& other) : CObject(), Kernel::CRefCount(), m_ready(other.m_ready) {}
    ~CData() override = default;

    // A private copy with no users.
    virtual CData* Clone() const = 0;
    virtual bool Accepts(const CObject*) const { return true; }
    virtual void AddUser();
    virtual void RemoveUser();
    virtual bool IsShared() const { return m_users > 1; }

    bool IsReady() const { return m_ready; }
    void SetReady(bool ready) { m_ready = ready; }
    LONG GetUsers() const { return m_users; }

    // The item itself when no one else holds it, else a copy to change.
    static CData* GetWritable(CData* item);

private:
    bool m_ready { false };
    volatile LONG m_users { 0 };
};

} // namespace QuarnAV::Cmd
