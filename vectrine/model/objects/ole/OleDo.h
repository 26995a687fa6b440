// COleDo: a drawing object holding an embedded or linked OLE object through
// its container item. It never draws through OLE: the item's presentation (a
// metafile, an enhanced metafile or a bitmap) is turned once into ordinary
// drawing objects in the rectangle's coordinates, which draw, outline and
// convert. Scaling moves into the rectangle and tells the server the new
// extent when it asks for it; rotation and shear stay in the transform.
// Linked and open items get the usual marks.
#pragma once

#include "model/objects/BaseDo.h"

#include <memory>

class CGdiFile;
class COleDoCntrItem;

class COleDo : public CBaseDo
{
    DECLARE_SERIAL(COleDo)
public:
    enum { ContextId = 32964 };
    // The marks: 2 a link (dotted outline), 33 an open object (outline and
    // hatching), 34 an open link.
    enum { MarkNone = 1, MarkLink = 2, MarkOpen = 33, MarkOpenLink = 34 };

    COleDo();
    ~COleDo() override;

    void Serialize(CArchive& ar) override;
    CString GetTypeName() const override;
    int GetContextId() const override { return ContextId; }
    void AddOutline(Q2DPolyPolyCurve& curves) const override;
    void ConvertToCurves(CBaseDoVector& curves) const override;
    bool IsDegenerate() const override;
    bool Supports3dEffects() const override { return false; }
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    void SetParent(CDoContainer* pParent, bool quiet) override;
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
    void Render(QuarnGDI::CRenderContextStack* pStack) override;
    void Transform(const Q2DLtGeneral& t) override;
    void SetDocumentRoot(Story::CRoot* pRoot) override;
    void InvalidateCaches() override;

    // Takes the item (owned) and tells it of this object.
    void SetItem(COleDoCntrItem* pItem);
    COleDoCntrItem* GetItem() const { return m_pItem; }
    // The rectangle normalised; one given upside down or mirrored leaves
    // the mirror in the transform.
    void SetRect(const CRect& rect);
    const CRect& GetRect() const { return m_rect; }
    const Q2DLtGeneral& GetOleTransform() const { return m_transform; }

    // The item's picture: a metafile, an enhanced metafile or a bitmap, in
    // that order of preference; null when it has none that loads. The
    // caller owns it.
    CGdiFile* GetPresentationPicture() const;
    void BuildPresentation() const;
    const CBaseDoVector* GetPresentation() const { return m_pPresentation.get(); }
    // Clones of the presentation's objects, transformed, appended.
    void CreatePresentationObjects(CBaseDoVector& objects) const;
    // Tells a server that asks for it the extent the object now has.
    void UpdateServerExtent();
    // The mark the object shows now.
    int GetMark() const;

protected:
    void CalcBounds() override;

private:
    void TellItem();
    void DropItem();

    COleDoCntrItem* m_pItem { nullptr };
    CRect m_rect { 0, 0, 0, 0 };
    Q2DLtGeneral m_transform;
    mutable CString m_name;
    Story::CRoot* m_pRoot { nullptr };
    mutable std::unique_ptr<CBaseDoVector> m_pPresentation;
};
