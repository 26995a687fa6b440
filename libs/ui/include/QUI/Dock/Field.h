// A field: a strip along one edge of the farm's frame holding a paddock of
// sheds. Its height is its depth from the edge (a column's width at the
// left and right); the splitter on its inner edge changes it, and the
// splitters between its sheds share out its length.
#pragma once

#include <QUI/Dock/DockForward.h>

#include <afxwin.h>

#include <memory>
#include <vector>

namespace QUI::Dock {

// Field flags: the edge in the low bits, and whether the field is fixed
// (made by the farm's owner, kept when it empties).
enum FieldFlags : unsigned {
    FieldLeft = 1,
    FieldTop = 2,
    FieldRight = 3,
    FieldBottom = 4,
    FieldEdgeMask = 0xF,
    FieldFixed = 0x1000,
};

class Field : public CWnd
{
    DECLARE_DYNAMIC(Field)
public:
    Field(Farm& farm, unsigned flags, int height);
    ~Field() override;

    BOOL Create(CWnd* pParent);

    unsigned GetFlags() const { return m_flags; }
    int GetHeight() const { return m_height; }
    // update: the frame lays itself out again.
    void SetHeight(int height, bool update);
    Paddock& GetPaddock() { return *m_paddock; }
    const Paddock& GetPaddock() const { return *m_paddock; }
    bool IsVertical() const;
    // Whether it takes room in the frame: it has a shed with a visible pane.
    bool IsOccupied() const;

    // Takes its strip from the rest of the frame's client area and places
    // its sheds in it.
    void Layout(CRect& rest);
    // The sheds as laid out, in frame client coordinates; the splitters too.
    const std::vector<std::pair<Shed*, CRect>>& GetShedRects() const { return m_placed; }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    friend class Farm;
    // The splitter under a client point: -1 the inner edge, i the one after
    // the i-th placed shed, -2 none.
    int SplitterAt(CPoint point) const;

    Farm& m_farm;
    unsigned m_flags;
    int m_height;
    std::unique_ptr<Paddock> m_paddock;
    CRect m_rect;  // in the frame's client coordinates
    std::vector<std::pair<Shed*, CRect>> m_placed;
    std::vector<CRect> m_splitters;  // client coordinates; [0] the inner edge
    int m_dragSplitter { -2 };
    CPoint m_dragStart;
    int m_dragBase { 0 };
    int m_dragBaseNext { 0 };
};

} // namespace QUI::Dock
