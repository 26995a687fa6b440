// CNewBitmapDo: the drawing's picture object. A bitmap resource shown in a
// rectangle of the object's own coordinates under a transform (scaling goes
// into the rectangle, the rest into the transform), with an optional list of
// image adjustments. Adjustments run on a worker thread; until the result
// arrives the picture is drawn with the adjustments applied as it draws when
// they allow it, else as it is. The line is drawn around the picture; a solid
// fill recolours it and the none fill's shade shades it.
#pragma once

#include "model/objects/FilledDo.h"
#include "model/objects/pictures/AdjustImageThreadClient.h"

#include <Kernel/Ptr.h>
#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <QuarnGDI/transparency/TransparencyAttributes.h>

#include <memory>

class CFilterParams;

class CNewBitmapDo : public CFilledDo, public AdjustImageThreadClient
{
    DECLARE_SERIAL(CNewBitmapDo)
public:
    enum { ContextId = 33069 };

    CNewBitmapDo();
    explicit CNewBitmapDo(QuarnGDI::BitmapResource* pResource);
    ~CNewBitmapDo() override;

    void Serialize(CArchive& ar) override;
    CString GetTypeName() const override;
    int GetContextId() const override { return ContextId; }
    const Q2DLtGeneral& GetTransform() const override { return m_transform; }
    CRect GetLocalBox(bool) const override { return m_rect; }
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    void SetBounds(const CRect& rect) override;
    void Render(QuarnGDI::CRenderContextStack* pStack) override;
    bool HitTest(const CPoint& point, int tolerance) const override;
    // The tolerance grows the picture in its own units, past the bounds
    // when the picture is sheared.
    bool IsHitWithinBounds() const override { return false; }
    void Transform(const Q2DLtGeneral& t) override;
    bool IsCurveClosed() const override { return true; }
    void GetCurves(Q2DPolyPolyCurve* pCurves) const override;

    virtual bool IsPicture() const { return true; }
    // The rectangle becomes (0, 0, width, height) of the bitmap.
    virtual void SetBitmapResource(QuarnGDI::BitmapResource* pResource);

    void OnAdjusted(QuarnGDI::CLtBitmap* pBitmap) override;
    void OnAdjustmentSlotFree() override;

    // A copy of the list (null: none) is kept and an adjusted copy of the
    // bitmap asked for; the earlier adjusted bitmap shows until it arrives.
    void SetAdjustments(const CFilterParams* pList);
    const CFilterParams* GetAdjustments() const { return m_pAdjustments.get(); }
    // The brightness and contrast entry's values; false without one.
    bool GetBrightnessContrast(int& brightness, int& contrast) const;
    // A bitmap fill showing the picture (the adjusted one when there is one)
    // exactly over the object; null without a bitmap. The caller owns it.
    QuarnGDI::CFill* MakeBitmapFill() const;

    // What of the picture is left out when it is drawn (a copy is kept;
    // null clears them).
    void SetTransparencyAttributes(const QuarnGDI::CTransparencyAttributes* pAttributes);
    const QuarnGDI::CTransparencyAttributes* GetTransparencyAttributes() const { return m_pTransparencyAtts.get(); }

    // A copy whose caches are rebuilt (for the 3-D effect drawn from it).
    CNewBitmapDo* CloneRefreshed() const;
    // A new picture showing the other picture's image in this picture's
    // place, with this picture's line style, adjustments and transparency
    // attributes. The caller owns it.
    CNewBitmapDo* MakeReplacement(const CNewBitmapDo& other) const;

    QuarnGDI::BitmapResource* GetBitmapResource() const { return m_bitmap.Get(); }
    QuarnGDI::CLtBitmap* GetAdjustedBitmap() const { return m_adjusted.Get(); }
    const CRect& GetRect() const { return m_rect; }
    bool IsAdjusted() const { return m_isAdjusted; }
    bool IsChanged() const { return m_changed; }
    // Whether an adjustment was asked for and is not in yet (also while
    // refused and waiting for a free thread).
    bool IsAdjustmentPending() const { return m_pending; }

private:
    void RequestAdjustment();
    // The picture with the adjustments applied as it is drawn (cached).
    const QuarnGDI::CLtBitmap* GetDrawTimeBitmap() const;

    CRect m_rect { 0, 0, 0, 0 };
    Q2DLtGeneral m_transform;
    std::unique_ptr<CFilterParams> m_pAdjustments;
    std::unique_ptr<QuarnGDI::CTransparencyAttributes> m_pTransparencyAtts;
    Kernel::CPtr<QuarnGDI::BitmapResource> m_bitmap;
    Kernel::CPtr<QuarnGDI::CLtBitmap> m_adjusted;
    mutable Kernel::CPtr<QuarnGDI::CLtBitmap> m_drawTime;
    bool m_isAdjusted { false };
    bool m_changed { true };
    bool m_pending { false };
};
