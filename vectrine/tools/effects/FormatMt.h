// CFormatMt: the format painter. Made current, it takes the line, fill,
// transparency, effects, 3-D settings and text formatting of the single
// selected filled object; a click on other objects (Shift-clicks build a selection of
// several) gives them that formatting in one undo step, fills mapped from
// the source's bounds onto each target's, and hands back to the pointer.
#pragma once

#include "tools/BaseMt.h"

#include <Kernel/Ptr.h>
#include <Quarn3dApplet/Parameters.h>

#include <memory>
#include <optional>

class CDoFX;
namespace Story {
class CStory;
}

class CFormatMt : public CBaseMt
{
    DECLARE_DYNCREATE(CFormatMt)
public:
    enum { HitSelectMode = 14, HitApply = 15 };

    CFormatMt();
    ~CFormatMt() override;

    void Activate(CVectrineView* pView) override;
    void Deactivate(CVectrineView*) override {}
    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;

    bool HasCapture() const { return m_pFill != nullptr; }

    // The source's text formatting onto the target, paragraph by paragraph
    // in step with the source's runs; the target's paragraphs past the
    // source's take the source's last formatting.
    static void CopyTextFormatting(const Story::CStory& source, Story::CStory& target);

private:
    void Free();
    bool IsInsideSelection(const CPoint& layout) const;
    int CodeAt(UINT flags, const CPoint& layout) const;

    std::unique_ptr<QuarnGDI::CLineStyle> m_pLineStyle;
    std::unique_ptr<QuarnGDI::CFill> m_pLineFill;
    std::unique_ptr<QuarnGDI::CFill> m_pFill;
    std::unique_ptr<QuarnGDI::CFill> m_pTransparency;
    std::optional<Q3dApplet::Parameters> m_3d;
    CRect m_sourceBounds { 0, 0, 0, 0 };
    std::unique_ptr<CDoFX> m_pEffects;
    Kernel::CPtr<Story::CStory> m_text;
    bool m_bSelecting { false };
};
