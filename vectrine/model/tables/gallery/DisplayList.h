// The drawings a chain line places along an outline: the chain's settings
// (the rendering library's) with a list of the program's drawing objects,
// each centred on the origin. Objects that cannot be drawn as elements
// (connectors, chain-lined objects, bitmap fills) are refused with a message.
#pragma once

#include "model/objects/ObjectsForward.h"

#include <QuarnGDI/QuarnGDIForward.h>
#include <QuarnGDI/lines/Chain.h>

class CDisplayList : public QuarnGDI::CChain
{
    DECLARE_SERIAL(CDisplayList)
public:
    // Half an inch apart.
    CDisplayList();
    // The chain's settings; a display list's elements are copied too.
    explicit CDisplayList(const QuarnGDI::CChain& chain);
    CDisplayList(const CDisplayList& other);
    ~CDisplayList() override;

    int GetCount() const override { return static_cast<int>(m_elements.size()); }
    CBaseDo* GetAt(int n) const;
    // Element n's bounds with its line and effects, through the transform.
    void GetItemBounds(CRect& bounds, const Q2DLtGeneral& transform, int n) const override;
    QuarnGDI::CChain* Clone() const override { return new CDisplayList(*this); }
    // Each element's colours in turn; answers the element count.
    int AcceptColourVisitor(QuarnGDI::CColourVisitor& visitor);
    void RenderItem(QuarnGDI::CRenderContextStack* pStack, const Q2DLtGeneral& transform, int n) const override;

    bool Add(CBaseDo* pElement) { return Insert(GetCount(), pElement); }
    // A valid element is centred on the origin and kept; a refused one is
    // reported and not kept.
    bool Insert(int n, CBaseDo* pElement);
    // A copy of each object in turn; false at the first one refused, and
    // for an empty list.
    bool AddAll(const CBaseDoVector& objects);
    void RemoveAt(int n);
    void RemoveAll();

    // Whether the object may become an element; shows why not.
    static bool CheckElement(CBaseDo* pObject);

    // Schemas 10 to 14: the older ones keep the settings in twips and
    // percent, and colours of the older form.
    void Serialize(CArchive& ar) override;

private:
    void ReadOlder(CArchive& ar, int schema);

    CBaseDoVector m_elements;
};
