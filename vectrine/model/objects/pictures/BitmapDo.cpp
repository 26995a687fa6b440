/*
 * Loads, stores and places an older bitmap object made of a picture, a transform from the
 * picture's rectangle to the page and an outline on the page. Transform applies a change to both
 * the outline and the transform, so the two stay aligned, and the cached bounds come from the
 * outline alone. Serialize writes one form and turns the points or polygons of older ones into the
 * same outline, so the other methods deal with a single form.
 */
#include "model/objects/pictures/BitmapDo.h"
#include "model/base/ResourceTexts.h"

#include "Vectrine/DocFileRes.h"
#include "Vectrine/PicturesRes.h"
#include "model/base/ArrayPoint.h"
#include "model/base/ResourceString.h"
#include "model/file/LoadReport.h"
#include "model/objects/DoRect.h"
#include "model/pictures/DIBitmap.h"
#include "model/tables/legacy/ConvertOldGeometry.h"
#include "model/tables/legacy/ReadOldTransform.h"

#include <Common/FF.h>
#include <Q2DCurve.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>
#include <Q2DPolyPolyCurve.h>

IMPLEMENT_SERIAL(CBitmapDo, CBaseDo, VERSIONABLE_SCHEMA | 10)

CBitmapDo::CBitmapDo() : m_pPicture(std::make_unique<CDIBitmap>()) {}

CBitmapDo::~CBitmapDo() = default;

CString CBitmapDo::GetTypeName() const
{
    const CResourceString& name = ResourceTexts::Get(IDS_TYPE_OLD_BITMAP);
    return name;
}

void CBitmapDo::AddOutline(Q2DPolyPolyCurve& curves) const
{
    curves.AddCurves(m_outline);
}

bool CBitmapDo::IsDegenerate() const
{
    return !m_pPicture->IsValid();
}

CBaseDo* CBitmapDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    CBaseDo::CopyFrom(other);
    // An object of another class gives only its base part; picture, transform and outline then
    // stay.
    if (const auto* pOther = dynamic_cast<const CBitmapDo*>(&other)) {
        m_pPicture->CopyFrom(*pOther->m_pPicture);
        m_pictureTransform = pOther->m_pictureTransform;
        m_outline = pOther->m_outline;
        m_option = pOther->m_option;
    }
    InvalidateAll();
    return this;
}

void CBitmapDo::SetOutlineQuad(const POINT points[4])
{
    m_outline.DeleteAll();
    auto* pCurve = new Q2DCurve;
    pCurve->AddPolyline(points, 4);
    pCurve->SetIsClosed(TRUE);
    m_outline.Add(pCurve);
    InvalidateAll();
}

void CBitmapDo::SetBounds(const CRect& rect)
{
    if (m_pPicture->IsValid()) {
        // The first rectangle is the target, the second the source: a picture 100 wide set into a
        // rectangle 300 wide gets a horizontal scale of 3.
        m_pictureTransform = Q2DLtGeneral(rect, CRect(m_pPicture->m_rect));
    } else {
        // Without a picture the rectangle itself is kept under the identity, and SetPicture later
        // takes it as the old rectangle.
        m_pPicture->m_rect = rect;
        m_pictureTransform.SetToIdentity();
    }
    const POINT corners[4] = { { rect.left, rect.top }, { rect.right, rect.top }, { rect.right, rect.bottom },
                               { rect.left, rect.bottom } };
    SetOutlineQuad(corners);
}

void CBitmapDo::SetPicture(const CDIBitmap& picture, bool keepPlacement)
{
    // With no earlier rectangle the new picture's own is used, so old and new sizes agree and the
    // mapping below changes nothing.
    const CRect r = !CRect(m_pPicture->m_rect).IsRectEmpty() ? CRect(m_pPicture->m_rect) : CRect(picture.m_rect);
    m_pPicture->CopyFrom(picture);
    if (!m_pPicture->IsValid()) {
        // An invalid picture still leaves the earlier rectangle behind, for the next call to start
        // from.
        m_pPicture->m_rect = r;
        return;
    }
    const CRect n(m_pPicture->m_rect);
    if (keepPlacement) {
        // A zero side would be divided by below, and a transform without an inverse cannot lead
        // back to the picture's space.
        if (r.Width() == 0 || r.Height() == 0 || !m_pictureTransform.HasInverse())
            return;
        // The outline goes back into the picture's space, is scaled there about the new
        // rectangle's top left corner, and returns to the page; the transform itself stays. From
        // 100 to 200 wide, the outline doubles in that direction.
        Q2DLtGeneral map = m_pictureTransform.GetInverse();
        map += Q2DLtTranslate(-n.left, -n.top);
        map += Q2DLtScale(static_cast<double>(n.Width()) / r.Width(), static_cast<double>(n.Height()) / r.Height());
        map += Q2DLtTranslate(n.left, n.top);
        map += m_pictureTransform;
        m_outline.Transform(map);
    } else {
        // Here the outline stays and the transform makes up for the new size: the new rectangle is
        // laid onto the old one before the old transform. With 100 replaced by 200 under a scale
        // of 3, the picture still covers 300.
        Q2DLtGeneral map(r, n);
        map += m_pictureTransform;
        m_pictureTransform = map;
    }
    InvalidateAll();
}

void CBitmapDo::Transform(const Q2DLtGeneral& t)
{
    CBaseDo::Transform(t);
    m_outline.Transform(t);
    m_pictureTransform += t;
    InvalidateAll();
}

void CBitmapDo::CalcBounds()
{
    const CRect box = m_outline.IsEmpty() ? CRect(0, 0, 0, 0) : m_outline.GetBBox();
    // Nothing is drawn beyond the outline, so the three kinds of bounds are the same.
    for (int kind = 0; kind < 3; ++kind)
        SetCachedBounds(kind, box);
}

void CBitmapDo::Serialize(CArchive& ar)
{
    int schema = 14;
    QCFF::SerializeSchema(ar, schema);
    if (ar.IsLoading() && schema > 14)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    CBaseDo::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<CObject*>(m_pPicture.get());
        m_pictureTransform.Serialize(ar);
        m_outline.Serialize(ar);
        QCFF::SerializeAsWord(ar, m_option);
        return;
    }
    CDIBitmap* pPicture = nullptr;
    ar >> pPicture;
    // The object owns its picture outright: a picture of another object
    // named again is damage.
    if (pPicture != nullptr && !ar.IsUnsharedRead(pPicture))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    if (pPicture == nullptr)
        CLoadReport::Note(IDS_LOAD_PICTURE);
    // The pointer is never left null, because the other methods use it without a test.
    m_pPicture.reset(pPicture != nullptr ? pPicture : new CDIBitmap);
    m_outline.DeleteAll();
    if (schema >= 14) {
        m_pictureTransform.Serialize(ar);
        m_outline.Serialize(ar);
    } else if (schema <= 11) {
        CRect unused;
        QCFF::Serialize(ar, static_cast<RECT&>(unused));
        ReadOldTransform(ar, &m_pictureTransform, 2);
        // The older point array kept 1/1440 inch.
        CArrayPoint points;
        points.Serialize(ar);
        auto* pCurve = new Q2DCurve;
        for (int i = 0; i < points.GetSize(); ++i) {
            // The 64-bit product keeps large values from overflowing before they are clamped: 1440
            // gives 72000, while 50,000,000 would give 2,500,000,000, more than an int holds.
            const POINT p { DoRect::Clamp(points[i].x * 50LL), DoRect::Clamp(points[i].y * 50LL) };
            if (i == 0)
                pCurve->StartCurve(p);
            else
                pCurve->AddLine(p);
        }
        pCurve->SetIsClosed(TRUE);
        m_outline.Add(pCurve);
        m_option = 1;
    } else {
        if (schema == 12) {
            // The rectangle and the point array before the outline are not used.
            CRect unused;
            // Both are read all the same, since the data after them can only be reached in order.
            QCFF::Serialize(ar, static_cast<RECT&>(unused));
            ReadOldTransform(ar, &m_pictureTransform, 2);
            CArrayPoint points;
            points.Serialize(ar);
        } else
            ReadOldTransform(ar, &m_pictureTransform, 2);
        ReadOldPolygons(ar, m_outline);
    }
    if (schema >= 13) {
        // Read through a short so that a stored -1 comes back as -1 and not as 65535. Schema 12
        // has no such word and leaves the option alone.
        short option = 0;
        QCFF::SerializeAsWord(ar, option);
        m_option = option;
    }
    InvalidateAll();
}
