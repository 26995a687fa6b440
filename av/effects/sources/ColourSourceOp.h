// Draws a solid colour source: the fill at the transparency's opacity over the
// whole source rectangle, with a transparent hole where the cut-out lies.
#pragma once

#include "effects/SourceOp.h"

namespace QuarnGDI {
class CFill;
}

namespace QuarnAV::Sources {

class CColourSourceOp final : public CSourceOp
{
public:
    CColourSourceOp() = default;
    ~CColourSourceOp() override = default;

    CmdResult Render(SourceCanvas& canvas) override;

    // The set's own objects, which outlive the operation's use of them.
    void SetFill(const QuarnGDI::CFill* fill) { m_fill = fill; }
    void SetTrans(const QuarnGDI::CFill* trans) { m_trans = trans; }
    void SetCutOutRect(const CRect& rect) { m_cutOut = rect; }
    void SetSourceRect(const CRect& rect) { m_source = rect; }
    const QuarnGDI::CFill* GetFill() const { return m_fill; }
    const QuarnGDI::CFill* GetTrans() const { return m_trans; }
    const CRect& GetCutOutRect() const { return m_cutOut; }
    const CRect& GetSourceRect() const { return m_source; }

private:
    const QuarnGDI::CFill* m_fill { nullptr };
    const QuarnGDI::CFill* m_trans { nullptr };
    CRect m_cutOut { 0, 0, 0, 0 };
    CRect m_source { 0, 0, 0, 0 };
};

} // namespace QuarnAV::Sources
