// CDo3dBaseEffects: the instant 3-D effect of one object (CDo3dEffects) or of
// a group (CDo3dGroupEffects): its parameters, whether it is on (its applet
// exists) and shown (enabled), its archive part and its drawing. The applet
// is the 3-D library's effect; the parameters are kept while it is off.
#pragma once

#include <Quarn3dApplet/BaseEffects.h>
#include <QuarnGDI/QuarnGDIForward.h>
#include <afx.h>
#include <atltypes.h>

#include <memory>

class Q2DPolyPolyCurve;

class CDo3dBaseEffects : public CObject
{
    DECLARE_DYNAMIC(CDo3dBaseEffects)
public:
    ~CDo3dBaseEffects() override;

    // The applet exists: the effect is on.
    bool IsPresent() const { return m_pApplet != nullptr; }
    // On makes the applet (with the parameters) and enables it; off deletes it.
    virtual void SetOn(bool on) = 0;
    bool SetPresent(bool present)
    {
        SetOn(present);
        return true;
    }
    // Shows or hides an effect that is on without losing it; false (and no
    // change) when it is off.
    bool SetEnabled(bool on);
    bool IsEnabled() const { return m_enabled; }
    const Q3dApplet::Parameters& GetParameters() const { return m_parameters; }
    // Keeps the parameters and hands them to the applet when there is one;
    // that applet, or null.
    Q3dApplet::BaseEffects* SetParameters(const Q3dApplet::Parameters& parameters);
    Q3dApplet::BaseEffects* GetApplet() const { return m_pApplet.get(); }
    // The effect's box, only when on and enabled.
    bool GetBoundingBox(bool, CRect& box) const;
    // Draws the effect; false when off or hidden.
    bool Draw(QuarnGDI::CRenderContextStack* pStack) const;
    // The parameters and the on state; the applet itself is CopyApplet's.
    virtual void CopyFrom(const CDo3dBaseEffects& other);
    // This effect's applet a new one with the other's parameters (none when
    // the other is off).
    virtual void CopyApplet(const CDo3dBaseEffects& other) = 0;
    void Serialize(CArchive& ar) override;

    // What an object's effect is made from; nothing when off.
    void SetOutline(const Q2DPolyPolyCurve& outline, const CRect& rect);
    void SetFill(const QuarnGDI::CFill& fill);
    void SetTransparency(const QuarnGDI::CFill* transparency);
    // Whether every curve is closed (an empty outline is).
    static bool AllCurvesClosed(const Q2DPolyPolyCurve& curves);

protected:
    CDo3dBaseEffects() = default;

    Q3dApplet::Parameters m_parameters;
    bool m_enabled { false };
    std::unique_ptr<Q3dApplet::BaseEffects> m_pApplet;
};
