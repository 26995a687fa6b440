// Arrays of class values: elements are constructed, copy-constructed and
// destroyed through their type (last to first); the block still moves them
// as bytes, so T must not point into itself.
#pragma once

#include "model/base/KArrayG.h"

#include <new>

template <typename T> class CKArray : public CKArrayG
{
public:
    explicit CKArray(int initialCount = 0) : CKArrayG(static_cast<int>(sizeof(T))) { SetSize(initialCount); }
    ~CKArray() override { RemoveAll(); }

    void DestroyElements(void* first, int n) override
    {
        T* elements = static_cast<T*>(first);
        for (int i = n - 1; i >= 0; --i)
            elements[i].~T();
    }
    void CopyElements(void* destination, const void* source, int n) override
    {
        T* to = static_cast<T*>(destination);
        const T* from = static_cast<const T*>(source);
        for (int i = n - 1; i >= 0; --i)
            new (to + i) T(from[i]);
    }
    void ConstructElements(void* first, int n) override
    {
        T* elements = static_cast<T*>(first);
        for (int i = n - 1; i >= 0; --i)
            new (elements + i) T();
    }

    T* GetData() { return reinterpret_cast<T*>(m_pElements); }
    const T* GetData() const { return reinterpret_cast<const T*>(m_pElements); }
    T& operator[](int index) { return GetData()[index]; }
    const T& operator[](int index) const { return GetData()[index]; }
    const T& GetAt(int index) const { return GetData()[index]; }

    void Add(const T& value) { CKArrayG::Add(&value); }
    void InsertAt(int index, const T& value, int n = 1) { CKArrayG::InsertAt(index, &value, n); }
    using CKArrayG::InsertArrayAt;
    using CKArrayG::RemoveAt;
};
