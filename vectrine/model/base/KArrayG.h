// The older base library's generic array: one block of count elements of a
// fixed byte size, grown by an eighth plus ten. Broken invariants raise
// CKAssertException; range errors show the failure report and leave the
// array unchanged. The element operations are virtual so that the typed
// layers (CKArrayB<T> plain bytes, CKArray<T> class values) decide how
// elements are made, copied and ended.
#pragma once

#include <afx.h>
#include <afxcoll.h>

class CKArrayG : public CObject
{
    DECLARE_DYNAMIC(CKArrayG)
public:
    explicit CKArrayG(int elementSize);
    ~CKArrayG() override;

    void Serialize(CArchive& ar) override;
    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;

    virtual void DestroyElements(void* first, int n);
    virtual void CopyElements(void* destination, const void* source, int n);
    virtual void ConstructElements(void* first, int n);

    int GetSize() const { return m_nCount; }
    int GetAllocSize() const { return m_nAllocSize; }
    int GetElementSize() const { return m_nElementSize; }
    int GetTypeTag() const { return m_nTypeTag; }
    // The largest capacity the element size allows (exclusive).
    int GetMaxAllocSize() const { return 2147483647 / m_nElementSize; }

    void SetAllocSize(int n);
    void Grow(int n);
    void SetSize(int n);
    void RemoveAll();
    void Add(const void* element);
    // The address of the first inserted slot; null when nothing was inserted.
    void* InsertArrayAt(int index, const void* source, int n);
    void InsertArrayAt(int index, const CKArrayG& other);
    void InsertAt(int index, const void* element, int n = 1);
    void RemoveAt(int index, int n = 1);
    void Copy(const CKArrayG& other);
    void Reverse(int first, int last);
    void Reverse() { Reverse(0, m_nCount); }
    // Stable, ascending: compare(a, b) < 0 puts a before b.
    void Sort(int (*compare)(const void* a, const void* b));
    // The first index whose element the predicate answers 0 for; -1 for none.
    int Find(const void* argument, int (*predicate)(const void* element, const void* argument)) const;
    // memcmp of the common part, then the difference of the counts.
    int Compare(const CKArrayG& other) const;
    void SetTypeTag(int tag) { m_nTypeTag = tag; }

    // Without a range check.
    void* ElementAt(int index) { return m_pElements + static_cast<size_t>(index) * m_nElementSize; }
    const void* ElementAt(int index) const { return m_pElements + static_cast<size_t>(index) * m_nElementSize; }

protected:
    // The byte image of plain element arrays: [-tag,] count, elements.
    void SerializeBytes(CArchive& ar);

    BYTE* m_pElements { nullptr };
    int m_nCount { 0 };
    int m_nAllocSize { 0 };
    int m_nElementSize;
    int m_nTypeTag { -1 };

private:
    // Capacity for one more element past the count, used as a swap buffer.
    bool EnsureBufferSlot();
    CString ClassName() const;
};

// Index of the first string equal to text from start on; -1 for none.
int FindString(const CStringArray& strings, LPCTSTR text, int start = 0);
// Stable insertion sort by the string comparison.
void SortStringArray(CStringArray& strings);
// The resource string split at commas (runs count as one, quotes kept
// together); FALSE and an empty array when the string is missing.
BOOL LoadStringList(CStringArray& strings, UINT id);
void InsertionSortPtrs(void** pointers, int count, int (*compare)(const void* a, const void* b));
int FindPtr(void* const* pointers, int count, const void* pointer);
