// GenericPtrArray: the program's typed pointer array over CPtrArray (grown
// sixteen at a time).
#pragma once

#include <afxcoll.h>

template <class T>
class GenericPtrArray : public CPtrArray
{
public:
    GenericPtrArray() { SetSize(0, 16); }

    T* GetAt(INT_PTR index) const { return static_cast<T*>(CPtrArray::GetAt(index)); }
    T* operator[](INT_PTR index) const { return GetAt(index); }
    INT_PTR Add(T* pItem) { return CPtrArray::Add(pItem); }
    // Deletes count elements from the index on, closes the gap and answers
    // how many went (fewer where the array ends).
    INT_PTR DeleteAt(INT_PTR index, INT_PTR count = 1)
    {
        if (index < 0 || count <= 0 || index >= GetSize())
            return 0;
        if (count > GetSize() - index)
            count = GetSize() - index;
        for (INT_PTR i = 0; i < count; ++i)
            delete GetAt(index + i);
        RemoveAt(index, count);
        return count;
    }
};
