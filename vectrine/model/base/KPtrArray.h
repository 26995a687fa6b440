// The older base library's array of owned pointers, growing by 16. Deleting
// entries deletes their objects; the array itself leaves them to its owner.
#pragma once

#include <afxcoll.h>

template <typename T> class CKPtrArray : public CPtrArray
{
public:
    CKPtrArray() { SetSize(0, 16); }

    T* GetAt(INT_PTR index) const { return static_cast<T*>(CPtrArray::GetAt(index)); }
    T* operator[](INT_PTR index) const { return GetAt(index); }
    INT_PTR Add(T* element) { return CPtrArray::Add(element); }

    // Deletes count objects from index on, the last first, and closes the gap.
    void DeleteAt(INT_PTR index, INT_PTR count = 1)
    {
        for (INT_PTR i = index + count - 1; i >= index; --i)
            delete GetAt(i);
        RemoveAt(index, count);
    }
    void DeleteAll() { DeleteAt(0, GetSize()); }
};
