// Arrays of plain values: elements are bytes, zero-filled when made, copied
// and moved as bytes, never destroyed, and stored as their byte image.
#pragma once

#include "model/base/KArrayG.h"

template <typename T> class CKArrayB : public CKArrayG
{
public:
    explicit CKArrayB(int initialCount = 0) : CKArrayG(static_cast<int>(sizeof(T))) { SetSize(initialCount); }

    void Serialize(CArchive& ar) override { SerializeBytes(ar); }

    T* GetData() { return reinterpret_cast<T*>(m_pElements); }
    const T* GetData() const { return reinterpret_cast<const T*>(m_pElements); }
    T& operator[](int index) { return GetData()[index]; }
    const T& operator[](int index) const { return GetData()[index]; }
    T& ElementAt(int index) { return GetData()[index]; }
    const T& GetAt(int index) const { return GetData()[index]; }
    void SetAt(int index, const T& value) { GetData()[index] = value; }

    void Add(const T& value) { CKArrayG::Add(&value); }
    void InsertAt(int index, const T& value, int n = 1) { CKArrayG::InsertAt(index, &value, n); }
    using CKArrayG::InsertArrayAt;
    using CKArrayG::RemoveAt;
};
