// CWebDo: the base of the web objects (hotspots and image slices): a curve
// with a link address and its text. Web objects keep the fixed look they are
// made with, so every attribute setter does nothing, and they take no
// effects, 3-D effects, text or connections.
#pragma once

#include "model/objects/PolyCurveDo.h"

class CWebDo : public CPolyCurveDo
{
    DECLARE_SERIAL(CWebDo)
public:
    CWebDo() = default;
    explicit CWebDo(const Q2DPolyCurve& curves) : CPolyCurveDo(curves) {}
    explicit CWebDo(const Q2DCurve& curve) : CPolyCurveDo(curve) {}

    void Serialize(CArchive& ar) override;
    CString GetTypeName() const override;
    bool HasSnapPoints() const override { return false; }
    bool IsConnectable() const override { return false; }
    bool CanConnect() const override { return false; }
    bool IsClosed() const override { return false; }
    bool HasLine() const override { return false; }
    bool HasStoryPermission(int) const override { return false; }
    bool Supports3dEffects() const override { return false; }
    bool SupportsEffects() const override { return false; }
    bool IsWebObject() const override { return true; }
    CBaseDo* CopyFrom(const CBaseDo& other) override;

    bool SetLineStyle(const QuarnGDI::CLineStyle&, unsigned long) override { return false; }
    void SetLineFill(const QuarnGDI::CFill&) override {}
    void SetFill(const QuarnGDI::CFill&, bool, bool) override {}
    void SetTransparency(const QuarnGDI::CFill&) override {}
    void SetShade(int) override {}
    void AdjustShade(int) override {}
    void SetFillShade(int, bool, bool) override {}
    void SetLineShade(int) override {}
    // Effects and 3-D effects are refused the same way.
    void SetEffects(const CDoFX*) override {}
    void Set3dEffectsEnabled(bool) override {}
    // Web objects mark areas for the export; they show on screen only.
    void RenderEffects(QuarnGDI::CRenderContextStack* pStack) override;

    const CString& GetURL() const { return m_url; }
    const CString& GetText() const { return m_text; }
    void SetURL(const CString& url) { m_url = url; }
    void SetText(const CString& text) { m_text = text; }

protected:
    // Sets the attributes past the refusing setters.
    void ApplyLook(const QuarnGDI::CLineStyle* pLine, const QuarnGDI::CFill& lineFill, const QuarnGDI::CFill& fill,
                   const QuarnGDI::CFill& transparency);

private:
    CString m_url;
    CString m_text;
};
