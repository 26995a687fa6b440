// CCmdTransparencyAtts: gives the single selected picture new transparency
// attributes (a transparent colour, a palette index) and puts its former
// ones, or none, back on undo. Any other selection is left as it is.
#pragma once

#include "model/commands/CmdSelection.h"

#include <QuarnGDI/transparency/TransparencyAttributes.h>

#include <memory>

class CCmdTransparencyAtts : public CCmdSelection
{
    DECLARE_DYNAMIC(CCmdTransparencyAtts)
public:
    explicit CCmdTransparencyAtts(const QuarnGDI::CTransparencyAttributes& attributes);
    ~CCmdTransparencyAtts() override;

    CString GetDescription(int maxLength) const override;
    QCCmd* Clone() const override { return new CCmdTransparencyAtts(m_attributes); }
    void Do(CSelection& selection) override;
    void UndoOn(CSelection& selection) override;

    const QuarnGDI::CTransparencyAttributes& GetAttributes() const { return m_attributes; }

private:
    QuarnGDI::CTransparencyAttributes m_attributes;
    std::unique_ptr<QuarnGDI::CTransparencyAttributes> m_pFormer;
};
