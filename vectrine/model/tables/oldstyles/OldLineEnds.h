// The line ends (arrowheads) of older line styles: CLeBase draws nothing;
// CLeTable takes its shape from the process-wide line-end table by index,
// -1 being no end. A shape is placed at a line's end point, pointing along
// the line's direction, sized by the line's width.
#pragma once

#include "model/base/PolyPoint.h"
#include "model/objects/ObjectWa.h"

#include <vector>

class CDrawContext;

class CLeBase : public CObjectWa
{
    DECLARE_SERIAL(CLeBase)
public:
    CLeBase() = default;

    void Serialize(CArchive& ar) override;
    virtual bool IsEqual(const CLeBase&) const { return false; }
    virtual bool IsNone() const { return false; }
    // The end's polygons at point, pointing from direction's first point to
    // its second, for a line of that width (appended).
    virtual void BuildShape(CArrayPolyPoint&, const CPoint&, const CPoint (&)[2], int) const {}

    // Fills the shape in the colour: through GDI when the context asks for
    // it (render flag 2) or has no style target, else through the style
    // renderer, each polygon then appended to the store.
    void Draw(CDrawContext& dc, const CPoint& point, const CPoint (&direction)[2], int width, COLORREF colour,
              std::vector<CArrayPoint>* pStore) const;
    // The bounding rectangle of the shape; empty when there is none.
    CRect GetBounds(const CPoint& point, const CPoint (&direction)[2], int width) const;
    // Inside one of the shape's polygons (even-odd), or within the tolerance
    // of its outline.
    bool HitTest(const CPoint& point, const CPoint (&direction)[2], int width, const CPoint& test, int tolerance) const;
};

class CLeTable : public CLeBase
{
    DECLARE_SERIAL(CLeTable)
public:
    // The entries of the table: 0 to 26.
    static constexpr int kEntryCount = 27;

    CLeTable() = default;
    explicit CLeTable(int index) : m_index(index) {}

    CObjectWa* CopyFrom(const CObjectWa* other) override;
    void Serialize(CArchive& ar) override;
    bool IsEqual(const CLeBase& other) const override;
    bool IsNone() const override { return m_index == -1; }
    // An index with no entry builds nothing.
    void BuildShape(CArrayPolyPoint& out, const CPoint& point, const CPoint (&direction)[2], int width) const override;

    int GetIndex() const { return m_index; }

    // An entry's polygons in its own units: the tip at the origin, pointing
    // along +x, the first edge running across the line (its height is the
    // entry's reference height). Null for an index without one.
    static const CArrayPolyPoint* GetEntry(int index);

private:
    int m_index { -1 };
};

// The rendering library's line end for an older one: the table index mapped,
// anything else no end (0).
int MapOldLineEnd(const CLeBase* pEnd);
