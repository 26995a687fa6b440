// CSelection: the document's selected objects, all from one spread. A child
// list over the selected objects that does not become their parent: the
// objects stay in their layers and groups while selected.
#pragma once

#include "objects/DoContainer.h"

#include <afx.h>
#include <atltypes.h>

class CVectrineDoc;

class CSelection : public CObject, public CDoContainer
{
    DECLARE_DYNAMIC(CSelection)
public:
    explicit CSelection(CVectrineDoc* pDoc = nullptr);
    CSelection(const CSelection& other);
    CSelection& operator=(const CSelection& other);
    ~CSelection() override;

    int GetCount() const override { return static_cast<int>(m_objects.size()); }
    int IndexOf(const CBaseDo* pObject) const override;
    // Appends; an object already selected is not added twice.
    void Add(CBaseDo* pObject) override;
    void InsertAt(const CBaseDoPtr& object, int index) override;
    void RemoveAt(int index) override;
    CBaseDo* GetItem(int index) const override;

    CVectrineDoc* GetDocument() const { return m_pDoc; }
    int GetSpreadIndex() const { return m_spread; }
    void SetSpread(int spread) { m_spread = spread; }
    void SetSingle(CBaseDo* pObject);
    void SetObjects(const CBaseDoVector& objects);
    // Puts the objects into stacking order: by their place in their lists,
    // outermost list first.
    void Sort();
    void SetDirty() { m_dirty = true; }
    // The union of the objects' bounds of kind 2.
    void RecalcBounds();
    const CRect& GetBounds() const { return m_bounds; }
    bool IsDirty() const { return m_dirty; }

    void Serialize(CArchive& ar) override;

private:
    CVectrineDoc* m_pDoc;
    int m_spread { 0 };
    CBaseDoVector m_objects;
    CRect m_bounds { 0, 0, 0, 0 };
    bool m_dirty { true };
};
