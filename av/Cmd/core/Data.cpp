/*
 * Counts the users of an item with interlocked steps and decides from that count whether a change
 * needs a copy.
 */
#include "Data.h"

#include <windows.h>

namespace QuarnAV::Cmd {

IMPLEMENT_DYNAMIC(CData, CObject)

void CData::AddUser()
{
    ::InterlockedIncrement(&m_users);
}

void CData::RemoveUser()
{
    ::InterlockedDecrement(&m_users);
}

CData* CData::GetWritable(CData* item)
{
    if (!item)
        return nullptr;
    // With one user the item itself comes back; with two the caller gets a clone.
    return item->IsShared() ? item->Clone() : item;
}

} // namespace QuarnAV::Cmd
