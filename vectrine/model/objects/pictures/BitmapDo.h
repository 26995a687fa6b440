// CBitmapDo: the older picture object of older documents and imported rich
// text. It carries a device-independent bitmap, the outline the picture
// covers on the page and the transform from the picture's rectangle into it,
// until the converter of older objects replaces it by a curve with a bitmap
// fill. It draws nothing and takes no attributes.
#pragma once

#include "model/objects/BaseDo.h"

#include <Q2DPolyCurve.h>

#include <memory>

class CDIBitmap;

class CBitmapDo : public CBaseDo
{
    DECLARE_SERIAL(CBitmapDo)
public:
    CBitmapDo();
    ~CBitmapDo() override;

    void Serialize(CArchive& ar) override;
    CString GetTypeName() const override;
    int GetContextId() const override { return 0; }
    void AddOutline(Q2DPolyPolyCurve& curves) const override;
    void ConvertToCurves(CBaseDoVector&) const override {}
    bool IsDegenerate() const override;
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    bool SetLineStyle(const QuarnGDI::CLineStyle&, unsigned long) override { return false; }
    void SetLineFill(const QuarnGDI::CFill&) override {}
    void SetFill(const QuarnGDI::CFill&, bool, bool) override {}
    void SetTransparency(const QuarnGDI::CFill&) override {}
    void SetShade(int) override {}
    void AdjustShade(int) override {}
    void SetFillShade(int, bool, bool) override {}
    void SetLineShade(int) override {}
    void SetTextAttributes(const CTextAtt&, int) override {}
    void SetBounds(const CRect& rect) override;
    void Render(QuarnGDI::CRenderContextStack*) override {}
    void Transform(const Q2DLtGeneral& t) override;

    // The outline becomes one closed curve through the four points.
    void SetOutlineQuad(const POINT points[4]);
    // Takes a copy of the picture; keepPlacement keeps the outline where it
    // is and fits the picture's rectangle into it.
    void SetPicture(const CDIBitmap& picture, bool keepPlacement);

    const CDIBitmap& GetPicture() const { return *m_pPicture; }
    const Q2DLtGeneral& GetPictureTransform() const { return m_pictureTransform; }
    const Q2DPolyCurve& GetOutline() const { return m_outline; }
    int GetOption() const { return m_option; }

protected:
    void CalcBounds() override;

private:
    std::unique_ptr<CDIBitmap> m_pPicture;
    Q2DLtGeneral m_pictureTransform;
    Q2DPolyCurve m_outline;
    int m_option { -1 };
};
