// CDo3dBaseEffects: the instant 3-D effect of one object (CDo3dEffects) or of
// a group (CDo3dGroupEffects). The effect is present when its applet exists;
// the applet library is not part of this program yet, so an effect stays
// absent, and a record holding a present one is refused with an archive
// exception. Its on/off byte and its record are kept all the same.
#pragma once

#include <QuarnGDI/QuarnGDIForward.h>
#include <afx.h>
#include <atltypes.h>

class CDo3dBaseEffects : public CObject
{
    DECLARE_DYNAMIC(CDo3dBaseEffects)
public:
    ~CDo3dBaseEffects() override = default;

    // The applet effect exists.
    virtual bool IsPresent() const { return false; }
    // Without the applet library an effect cannot be made present; false then.
    virtual bool SetPresent(bool present);
    void SetEnabled(bool on) { m_enabled = on; }
    bool IsEnabled() const { return m_enabled; }
    // The effect's box, only when present and enabled.
    bool GetBoundingBox(bool, CRect& box) const;
    // Draws the effect; false when absent or off.
    bool Draw(QuarnGDI::CRenderContextStack* pStack) const;
    virtual void CopyFrom(const CDo3dBaseEffects& other);
    void Serialize(CArchive& ar) override;

protected:
    CDo3dBaseEffects() = default;

private:
    bool m_enabled { false };
};
