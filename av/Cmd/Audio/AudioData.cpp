#include "Cmd/Audio/AudioData.h"

#include <new>

namespace QuarnAV::Cmd::Audio {

IMPLEMENT_DYNAMIC(CAudioData, CData)

CAudioData::~CAudioData()
{
    // Contexts still counted by this item leave with it.
    if (m_frame)
        for (LONG i = GetUsers(); i > 0; --i)
            m_frame->DecrementContextCount();
}

CData* CAudioData::Clone() const
{
    Kernel::CPtr<CAudioFrame> copy;
    if (m_frame) {
        copy = m_frame->Clone();
        if (!copy)
            return nullptr;
    }
    auto* item = new (std::nothrow) CAudioData(copy.Get());
    if (item)
        item->SetReady(IsReady());
    return item;
}

void CAudioData::AddUser()
{
    CData::AddUser();
    if (m_frame)
        m_frame->IncrementContextCount();
}

void CAudioData::RemoveUser()
{
    CData::RemoveUser();
    if (m_frame)
        m_frame->DecrementContextCount();
}

void CAudioData::SetFrame(CAudioFrame* frame)
{
    Kernel::CPtr<CAudioFrame> old = m_frame;
    for (LONG i = GetUsers(); i > 0; --i) {
        if (frame)
            frame->IncrementContextCount();
        if (old)
            old->DecrementContextCount();
    }
    m_frame = frame;
}

} // namespace QuarnAV::Cmd::Audio
