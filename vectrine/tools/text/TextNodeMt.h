// CTextNodeMt: the node tool of a single artistic text. Three handles
// beside the text's box drag its line spacing (below the left edge), its
// letter spacing (below the right edge) and its measure (above the right
// edge: narrower than the text's natural width, the text wraps). Each drag
// is one undo step; a double click on a handle resets what it controls.
#pragma once

#include "objects/ObjectsForward.h"
#include "tools/NodeMt.h"

class CArtTextDo;

class CTextNodeMt : public CNodeMt
{
    DECLARE_DYNCREATE(CTextNodeMt)
public:
    enum { HandleLeading = 0, HandleLetterSpacing = 1, HandleMeasure = 2 };
    enum { HitLeading = 14, HitLetterSpacing = 15, HitMeasure = 16 };

    CTextNodeMt();
    ~CTextNodeMt() override;

    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    void OnDoubleClick(const CPoint& layout) override;
    bool CanEdit(CSelection& selection) override;

    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;

    CArtTextDo* GetText() const;
    // Handle n in layout units.
    CPoint GetHandleLayoutPoint(int n) const;
    int GetHandleKind() const { return m_nKind; }
    double GetLeadingScale() const { return m_dScale; }
    double GetLetterSpacing() const { return m_dSpacing; }
    int GetMeasure() const { return m_nMeasure; }
    bool IsWrapping() const { return m_bWrapping; }

private:
    Q2DLtGeneral TextToLayout(const CArtTextDo& text) const;
    // The handle points in the text's own units.
    void GetHandles(const CArtTextDo& text, CPoint points[3]) const;
    // The drag in the text's own units.
    CSize GetDragOffset() const;
    // Glyph count and size of the text's start, for the spacing per glyph.
    void GetGlyphs(int& count, int& size, double& spacing) const;
    void ApplyMeasure(int measure, bool wrapping);

    int m_nKind { -1 };
    CRect m_box { 0, 0, 0, 0 };  // the text's box at the drag start
    double m_dScale { 1.0 };
    double m_dStartSpacing { 0.0 };
    double m_dSpacing { 0.0 };
    int m_nStartMeasure { 0 };
    int m_nMeasure { 0 };
    bool m_bWrapping { false };
    CRect m_dragRect { 0, 0, 0, 0 };
};
