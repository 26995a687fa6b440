// The filter effects dialog's preview: the first selected object drawn with
// the effects being edited (its own effects holder, not the object's), as
// large as fits ten pixels inside the window, in the middle.
#pragma once

#include <Kernel/Ptr.h>

#include <afxwin.h>

#include <memory>

class CBaseDo;
class CDoFX;
class CLeadToolsImage;

namespace Raster {
class CLayerEffects;
}

class CEffectsPreview : public CWnd
{
public:
    CEffectsPreview();
    ~CEffectsPreview() override;

    // Takes the place, id and rectangle of the hidden placeholder.
    bool Create(CWnd* pDialog, UINT placeholder);
    // Keeps the object and gives it a new effects holder of the preview's own.
    void SetObject(CBaseDo* pObject);
    void SetEffects(const Raster::CLayerEffects& effects);
    // Draws the object again with the effects.
    void UpdatePreview();

    // The document rectangle a client rectangle shows: the object's bounds
    // scaled alike both ways to fit the client less 10 pixels a side, their
    // middle in the middle. Empty for an empty object or a client too small.
    static CRect WorldRect(const CRect& client, const CRect& object);
    // The drawn picture (null before the first drawing or without an object).
    const CLeadToolsImage* GetImage() const { return m_image.get(); }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    Kernel::CPtr<CBaseDo> m_object;
    std::unique_ptr<CDoFX> m_effects;
    std::unique_ptr<CLeadToolsImage> m_image;
};
