// CQuickShapeSelectMt: the pointer tool of QuickShapes. Its context toolbar
// shows the shape's kind and one label and edit per adjustment handle;
// Escape abandons a parameter typed there.
#pragma once

#include "tools/SelectMt.h"

class CQShapeDo;

class CQuickShapeSelectMt : public CSelectMt
{
    DECLARE_DYNCREATE(CQuickShapeSelectMt)
public:
    CQuickShapeSelectMt() = default;

    void OnEscape(CVectrineView* pView) override;
    void FillContextToolbarIds() override;
    void UpdateContextControls() override;

    // The QuickShape context controls shared with the QuickShape node tool.
    // The shape's own ids (reset, kind, then a label and an edit per handle)
    // around the line controls.
    static void FillQuickShapeIds(const CQShapeDo* pShape, std::vector<UINT>& ids);
    // Fills the kind box when empty, selects the shape's kind and names each
    // handle's label; the main frame then lays out its bars again.
    static void UpdateQuickShapeControls(const CQShapeDo* pShape);
    // The first QuickShape when exactly one object is selected.
    static CQShapeDo* GetSingleQShapeDo(CSelection* pSelection);
};
