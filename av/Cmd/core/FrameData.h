// A data item that carries one counted media frame (audio or video). The item's
// users are the frame's contexts, so a command can tell from the frame alone
// whether anyone else still holds it. TItem is the concrete item class, made by
// Clone.
#pragma once

#include "Cmd/core/Data.h"

#include <Kernel/Ptr.h>

#include <new>

namespace QuarnAV::Cmd {

template <class TFrame, class TItem>
class CFrameData : public CData
{
public:
    explicit CFrameData(TFrame* frame = nullptr) : m_frame(frame) {}
    // The same frame; no users.
    CFrameData(const CFrameData& other) : CData(other), m_frame(other.m_frame) {}
    CFrameData& operator=(const CFrameData&) = delete;
    ~CFrameData() override
    {
        // Contexts still counted by this item leave with it.
        if (m_frame)
            for (LONG i = GetUsers(); i > 0; --i)
                m_frame->DecrementContextCount();
    }

    // A new item with a copy of the frame's contents; null when memory cannot be had.
    CData* Clone() const override
    {
        Kernel::CPtr<TFrame> copy;
        if (m_frame) {
            copy = m_frame->Clone();
            if (!copy)
                return nullptr;
        }
        auto* item = new (std::nothrow) TItem(copy.Get());
        if (item)
            item->SetReady(IsReady());
        return item;
    }
    void AddUser() override
    {
        CData::AddUser();
        if (m_frame)
            m_frame->IncrementContextCount();
    }
    void RemoveUser() override
    {
        CData::RemoveUser();
        if (m_frame)
            m_frame->DecrementContextCount();
    }
    bool IsShared() const override { return m_frame && m_frame->GetContextCount() > 1; }

    TFrame* GetFrame() const { return m_frame; }
    // Moves this item's users over to the new frame.
    void SetFrame(TFrame* frame)
    {
        Kernel::CPtr<TFrame> old = m_frame;
        for (LONG i = GetUsers(); i > 0; --i) {
            if (frame)
                frame->IncrementContextCount();
            if (old)
                old->DecrementContextCount();
        }
        m_frame = frame;
    }

private:
    Kernel::CPtr<TFrame> m_frame;
};

} // namespace QuarnAV::Cmd
