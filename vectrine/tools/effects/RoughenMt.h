// CRoughenMt: the roughen tool. A vertical drag inside the selection sets
// how rough the selected objects' outlines are, with a preview outline;
// at the release each selected object that is not a roughen container yet
// is wrapped in one at its place in its layer, and all of them take the new
// roughness in one undo step. A double click smooths them again.
#pragma once

#include "model/objects/containers/RoughenDo.h"
#include "tools/BaseMt.h"

#include <Kernel/Ptr.h>
#include <Q2DOutline.h>

#include <vector>

class CRoughenMt : public CBaseMt
{
    DECLARE_DYNCREATE(CRoughenMt)
public:
    enum { HitRoughen = 15, HitCannotRoughen = 16 };
    // A container to edit, and the object it wraps while it is a new one.
    struct Objs {
        Kernel::CPtr<CRoughenDo> container;
        CBaseDoPtr wrapped;
    };

    CRoughenMt() = default;
    ~CRoughenMt() override = default;

    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    bool OnDragFinished() override;
    void OnDoubleClick(const CPoint& layout) override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
    bool SetupSelectionBox(CSelectionBox& box) override;

    // No border object (at any depth), hotspot or slice in the selection.
    static bool CanRoughen(const CSelection& selection);
    double GetAmount() const { return m_dAmount; }
    const std::vector<Objs>& GetWorkList() const { return m_work; }

private:
    CSelection* Selection() const;
    // The pairs for the selection's objects, last to first; objects that
    // cannot be roughened leave the selection. False with nothing to edit.
    bool BuildWorkList();
    void Commit();

    std::vector<Objs> m_work;
    double m_dAmount { 0.0 };
    double m_dStartAmount { 0.0 };
    Q2DOutline m_preview;
};
