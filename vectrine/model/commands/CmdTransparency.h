// CCmdTransparency: gives every selected filled object one transparency and
// puts each object's former one back on undo. Consecutive changes of one
// selection merge, so a slider drag is one step.
#pragma once

#include "model/commands/CmdSelection.h"

#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>
#include <vector>

class CCmdTransparency : public CCmdSelection
{
    DECLARE_DYNAMIC(CCmdTransparency)
public:
    CCmdTransparency(const QuarnGDI::CFill& transparency, const CString& description);
    ~CCmdTransparency() override;

    CString GetDescription(int maxLength) const override { return Shorten(m_description, maxLength); }
    bool IsEdit() const override { return true; }
    QCCmd* Clone() const override { return new CCmdTransparency(*m_pTransparency, m_description); }
    bool CanMerge(const QCCmd* newer) const override { return IsSameKindAndSelection(newer); }
    void Merge(QCCmd* newer) override;
    void Do(CSelection& selection) override;
    void UndoOn(CSelection& selection) override;

    const QuarnGDI::CFill& GetTransparency() const { return *m_pTransparency; }

private:
    std::unique_ptr<QuarnGDI::CFill> m_pTransparency;
    CString m_description;
    // One per selected object in selection order; null for objects that
    // are not filled.
    std::vector<std::unique_ptr<QuarnGDI::CFill>> m_saved;
};
