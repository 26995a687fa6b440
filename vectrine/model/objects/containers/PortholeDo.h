// CPortholeDo: a container in which one child, the mask, limits what the
// others show. A cropped object clips the content by the mask's shape and
// does not draw the mask; a clip view draws the mask's fill behind the
// clipped content and its line in front; the older porthole makes the
// mask's coverage the content's transparency. Attributes and the outline
// act on the mask only.
#pragma once

#include "model/objects/ContainerDo.h"

class CPortholeDo : public CContainerDo
{
    DECLARE_SERIAL(CPortholeDo)
public:
    enum { ContextId = 1522 };
    enum { KindPorthole = 0, KindCropped = 1, KindClipView = 2 };

    CPortholeDo();
    ~CPortholeDo() override;

    void Serialize(CArchive& ar) override;

    // Child 0 with the mask at back, else the last child; null without children.
    CBaseDo* GetMask();
    const CBaseDo* GetMask() const;
    int GetPortholeKind() const { return m_portholeKind; }
    void SetPortholeKind(int kind) { m_portholeKind = kind; }
    bool IsMaskAtBack() const { return m_maskAtBack != 0; }
    void SetMaskAtBack(bool on) { m_maskAtBack = on ? 1 : 0; }
    bool IsMaskRenderingOnly() const { return m_maskRenderingOnly != 0; }
    void SetMaskRenderingOnly(bool on) { m_maskRenderingOnly = on ? 1 : 0; }

    bool IsObjectHolder(int type) const override { return type != 4; }

    CString GetTypeName() const override;
    int GetContextId() const override { return ContextId; }
    void AddOutline(Q2DPolyPolyCurve& curves) const override;
    bool SetLineStyle(const QuarnGDI::CLineStyle& style, unsigned long mask) override;
    void SetLineFill(const QuarnGDI::CFill& fill) override;
    void SetFill(const QuarnGDI::CFill& fill, bool text, bool selectionOnly) override;
    void SetTransparency(const QuarnGDI::CFill& transparency) override;
    void TransformEffects(const Q2DLtGeneral& t) override;
    void AcceptVisitorLeaf(CObjectVisitor& visitor) override;
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    void Render(QuarnGDI::CRenderContextStack* pStack) override;
    bool Supports3dEffects() const override { return false; }

protected:
    void CalcBounds() override;

private:
    void RenderClipped(QuarnGDI::CRenderContextStack* pStack, bool clipView);
    void RenderOlderPorthole(QuarnGDI::CRenderContextStack* pStack);

    int m_maskAtBack { 0 };
    BYTE m_maskRenderingOnly { 0 };
    int m_portholeKind { KindCropped };
};
