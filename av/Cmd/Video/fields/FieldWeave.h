// Builds a frame from two field pictures: the field-0 picture's lines become
// the even lines, the field-1 picture's the odd ones. The field order says which
// input carries which field.
#pragma once

#include "Cmd/Video/BlendCmd.h"

namespace QuarnAV::Cmd::Video {

class CFieldWeave : public CBlendCmd
{
    DECLARE_SERIAL(CFieldWeave)

public:
    // 1: input 0 holds field 0; 2: input 0 holds field 1.
    explicit CFieldWeave(LONG order = 2) : m_order(order) {}

    void CopyFrom(const CCmd& other) override;
    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override { text = _T("Weave"); }
    bool IsLinear() const override { return true; }
    void GetRequiredRects(CRect inputs[2], const CRect& output) override;
    void CombineRects(CRect& output, const CRect& in0, const CRect& in1) override;
    // Any order other than 1 or 2 would address a third input: it fails.
    CmdResult Execute(CVideoFrame*& out, CVideoFrame* in0, CVideoFrame* in1) override;

    // The input that carries field f; -1 for none.
    int GetFieldInput(LONG field) const;
    LONG GetOrder() const { return m_order; }
    void SetOrder(LONG order) { m_order = order; }

private:
    LONG m_order;
};

} // namespace QuarnAV::Cmd::Video
