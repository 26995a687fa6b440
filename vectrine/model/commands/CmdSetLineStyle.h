// CCmdSetLineStyle: gives the selected objects the parts of a line style a
// mask chooses (the rendering library's CLineStyle masks). Every filled
// object reached, inside containers too, keeps its former style for undo.
// Consecutive width changes of one selection merge into one step, so a
// spin-button or slider drag is undone at once; other parts merge while the
// same value is applied again.
#pragma once

#include "model/commands/CmdSelection.h"

#include <QuarnGDI/lines/LineStyle.h>

#include <memory>
#include <vector>

class CBaseDo;

class CCmdSetLineStyle : public CCmdSelection
{
    DECLARE_DYNAMIC(CCmdSetLineStyle)
public:
    CCmdSetLineStyle(const QuarnGDI::CLineStyle& style, DWORD mask);
    ~CCmdSetLineStyle() override;

    CString GetDescription(int maxLength) const override;
    bool IsEdit() const override { return true; }
    QCCmd* Clone() const override { return new CCmdSetLineStyle(*m_pStyle, m_mask); }
    bool CanMerge(const QCCmd* newer) const override;
    void Merge(QCCmd* newer) override;
    void Do(CSelection& selection) override;
    void UndoOn(CSelection& selection) override;

    const QuarnGDI::CLineStyle& GetStyle() const { return *m_pStyle; }
    DWORD GetMask() const { return m_mask; }

private:
    class CVSaveState;
    class CVRestoreState;

    std::unique_ptr<QuarnGDI::CLineStyle> m_pStyle;
    DWORD m_mask;
    // One per filled object, in the order of the walk.
    std::vector<std::unique_ptr<QuarnGDI::CLineStyle>> m_saved;
};
