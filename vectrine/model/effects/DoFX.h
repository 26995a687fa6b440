// CDoFX: the effects holder every drawing object owns: its raster layer
// effects (drop shadow and the filter effects), the area they cover, the
// cached effect bitmap and the effects' archive part.
//
// The layer effects themselves belong to the raster library, which this
// program does not have yet: a holder never has effects, and a record that
// says effects follow is refused with an archive exception instead of being
// misread.
#pragma once

#include <Q2DLtGeneral.h>
#include <QuarnGDI/QuarnGDIForward.h>
#include <afx.h>
#include <atltypes.h>

#include <memory>

class CBaseDo;

class CDoFX
{
public:
    explicit CDoFX(CBaseDo* pOwner);
    // A copy of another holder's effects for the given owner.
    CDoFX(const CDoFX& other, CBaseDo* pOwner);
    virtual ~CDoFX();
    CDoFX(const CDoFX&) = delete;
    CDoFX& operator=(const CDoFX&) = delete;

    virtual void SetScaleWithObject(bool on) { m_scaleWithObject = on; }
    // Draws the owner with its effects and text when it shows in the stack.
    virtual void Render(QuarnGDI::CRenderContextStack* pStack);
    virtual void CopyFrom(const CDoFX& other);

    CBaseDo* GetOwner() const { return m_pOwner; }
    bool GetScaleWithObject() const { return m_scaleWithObject; }
    // Whether any layer effect is enabled (and, second, inner effects).
    bool HasEffects() const { return false; }
    bool HasInnerEffects() const { return false; }
    // The area the effects cover around the box; empty without effects.
    CRect GetOutputRect(const CRect& rect) const;
    // Whether the effects drew the object (false: the owner draws itself).
    bool RenderEffects(QuarnGDI::CRenderContextStack* pStack);
    void InvalidateCache();
    CSize GetCachedSize() const { return m_cachedSize; }
    void Transform(const Q2DLtGeneral& t);
    // The owner's transform at load time rescales effects sized under the
    // transform an older record carried; the latter is then forgotten.
    void ApplyLoadedTransform(const Q2DLtGeneral& ownerTransform);
    bool HasLoadedTransform() const { return m_pLoadedTransform != nullptr; }
    // What an object without a holder of its own stands for: no effects,
    // scaled with the object, nothing read waiting.
    bool IsDefault() const { return !HasEffects() && m_scaleWithObject && !m_pLoadedTransform; }
    void AcceptVisitor(QuarnGDI::CColourVisitor&) {}
    void Serialize(CArchive& ar);

private:
    CBaseDo* m_pOwner;
    CSize m_cachedSize { -1, -1 };
    bool m_scaleWithObject { true };
    std::unique_ptr<Q2DLtGeneral> m_pLoadedTransform;
};
