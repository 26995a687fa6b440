/*
 * Holds an OLE item as a drawing object and shows it through ordinary drawing objects.
 * BuildPresentation gets the item's picture, imports it into m_rect and keeps the result in
 * m_pPresentation, from which Render, CreatePresentationObjects and ConvertToCurves work, with
 * m_transform applied on top. InvalidateCaches throws that list away and the next use builds it
 * again, so it must run after a change of item, rectangle or document root. The object owns
 * m_pItem; SetItem, CopyFrom and Serialize let the old item go through DropItem before taking
 * another.
 */
#include "model/objects/ole/OleDo.h"
#include "model/base/ResourceTexts.h"

#include "Vectrine/PicturesRes.h"
#include "model/objects/metafile/ImportGdiFile.h"
#include "model/base/ResourceString.h"
#include "model/objects/ole/OleDoCntrItem.h"
#include "model/pictures/DIBitmap.h"
#include "model/pictures/EnhMetafile.h"
#include "model/pictures/Metafile.h"
#include "model/tables/legacy/ReadOldTransform.h"

#include <Common/FF.h>
#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>
#include <Q2DLtScale.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleDashed.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/contexts/PenSession.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/TransformSession.h>

#include <afxwin.h>

#include <cmath>
#include <memory>
#include <vector>

IMPLEMENT_SERIAL(COleDo, CBaseDo, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr DWORD kUserTypeShort = 2;
// The object's layout changes with its size: it wants to know its extent.
constexpr DWORD kRecomposeOnResize = 1;

// From 72000 units an inch to the 2540 HIMETRIC units an inch of OLE: 72000 gives 2540, and 1000
// gives 35.
LONG ToHimetric(double units)
{
    return static_cast<LONG>(std::lround(units * 2540.0 / 72000.0));
}

// The picture of a data object in one format, or null.
CGdiFile* PictureOf(IDataObject* pData, CLIPFORMAT format)
{
    FORMATETC fmt { format, nullptr, DVASPECT_CONTENT, -1,
                    static_cast<DWORD>(format == CF_METAFILEPICT ? TYMED_MFPICT
                                       : format == CF_ENHMETAFILE ? TYMED_ENHMF
                                                                  : TYMED_HGLOBAL) };
    STGMEDIUM medium {};
    if (FAILED(pData->GetData(&fmt, &medium)))
        return nullptr;
    std::unique_ptr<CGdiFile> picture;
    if (format == CF_METAFILEPICT && medium.tymed == TYMED_MFPICT && medium.hMetaFilePict != nullptr) {
        if (const auto* pict = static_cast<const METAFILEPICT*>(::GlobalLock(medium.hMetaFilePict))) {
            // The first call only asks for the size, and 0 means failure. The bits are copied out
            // because the metafile goes away with the medium at the end.
            const UINT size = ::GetMetaFileBitsEx(pict->hMF, 0, nullptr);
            std::vector<BYTE> bits(size);
            auto metafile = std::make_unique<CMetafile>();
            if (size > 0 && ::GetMetaFileBitsEx(pict->hMF, size, bits.data()) == size && metafile->LoadFromBits(size, bits.data()))
                picture = std::move(metafile);
            ::GlobalUnlock(medium.hMetaFilePict);
        }
    } else if (format == CF_ENHMETAFILE && medium.tymed == TYMED_ENHMF && medium.hEnhMetaFile != nullptr) {
        const UINT size = ::GetEnhMetaFileBits(medium.hEnhMetaFile, 0, nullptr);
        std::vector<BYTE> bits(size);
        auto metafile = std::make_unique<CEnhMetafile>();
        if (size > 0 && ::GetEnhMetaFileBits(medium.hEnhMetaFile, size, bits.data()) == size &&
            metafile->LoadFromBits(size, bits.data()))
            picture = std::move(metafile);
    } else if (format == CF_DIB && medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
        const SIZE_T size = ::GlobalSize(medium.hGlobal);
        if (const auto* bytes = static_cast<const BYTE*>(::GlobalLock(medium.hGlobal))) {
            auto dib = std::make_unique<CDIBitmap>();
            if (dib->LoadFromPacked(bytes, size))
                picture = std::move(dib);
            ::GlobalUnlock(medium.hGlobal);
        }
    }
    ::ReleaseStgMedium(&medium);
    return picture.release();
}

}  // namespace

COleDo::COleDo() = default;

COleDo::~COleDo()
{
    DropItem();
}

void COleDo::SetItem(COleDoCntrItem* pItem)
{
    // Without this test DropItem would delete the very item that is about to be kept.
    if (pItem == m_pItem)
        return;
    DropItem();
    m_pItem = pItem;
    if (m_pItem != nullptr) {
        m_pItem->SetDrawingObject(this);
        TellItem();
    }
    InvalidateCaches();
}

void COleDo::DropItem()
{
    if (m_pItem == nullptr)
        return;
    COleDoCntrItem* pItem = m_pItem;
    // Cleared first, so whatever Close and the calls after it set off finds no item here and
    // cannot drop the same one a second time.
    m_pItem = nullptr;
    if (pItem->IsOpen())
        pItem->Close();
    pItem->SetDrawingObject(nullptr);
    pItem->OnObjectChanged(true);
    pItem->Delete(TRUE);
}

void COleDo::TellItem()
{
    if (m_pItem != nullptr)
        m_pItem->OnObjectChanged(m_transform.IsIdentity() != FALSE);
}

CString COleDo::GetTypeName() const
{
    // Once the server has given a name it is kept in m_name, which is also saved with the object.
    // The fallback text below is not kept, so a later call can still ask.
    if (m_name.IsEmpty() && m_pItem != nullptr && !m_pItem->IsBlank() && m_pItem->m_lpObject != nullptr) {
        LPOLESTR pszType = nullptr;
        if (SUCCEEDED(m_pItem->m_lpObject->GetUserType(kUserTypeShort, &pszType)) && pszType != nullptr) {
            m_name = pszType;
            ::CoTaskMemFree(pszType);
        }
    }
    if (!m_name.IsEmpty())
        return m_name;
    const CResourceString& name = ResourceTexts::Get(IDS_TYPE_OLE_OBJECT);
    return name;
}

void COleDo::SetRect(const CRect& rect)
{
    // The transform is replaced below, not extended, so a rotation held before is lost; Transform
    // calls this only when there is none.
    m_rect = rect;
    m_rect.NormalizeRect();
    // Edges given swapped leave a mirror in the transform.
    m_transform = Q2DLtGeneral(rect, m_rect);
}

void COleDo::SetBounds(const CRect& rect)
{
    SetRect(rect);
    InvalidateAll();
    TellItem();
}

void COleDo::AddOutline(Q2DPolyPolyCurve& curves) const
{
    auto* pCurve = new Q2DCurve;
    pCurve->AddRect(m_rect);
    // Transformed as a curve, so a rotated object gives a rotated outline and not its enclosing
    // box.
    pCurve->Transform(m_transform);
    auto* pPoly = new Q2DPolyCurve;
    pPoly->Add(pCurve);
    curves.Add(pPoly);
}

bool COleDo::IsDegenerate() const
{
    return m_pItem == nullptr || CBaseDo::IsDegenerate();
}

CBaseDo* COleDo::CopyFrom(const CBaseDo& other)
{
    // Copying an object to itself would drop the item and then have nothing to clone.
    if (&other == this)
        return this;
    CBaseDo::CopyFrom(other);
    const auto* pOther = dynamic_cast<const COleDo*>(&other);
    if (pOther == nullptr)
        return this;
    m_rect = pOther->m_rect;
    m_name = pOther->m_name;
    m_transform = pOther->m_transform;
    DropItem();
    if (pOther->m_pItem != nullptr)
        if (COleDoCntrItem* pClone = pOther->m_pItem->Clone()) {
            // COleDoCntrItem::CopyTo copies the pointer to the other object into the clone, so
            // SetDrawingObject must follow. When cloning fails this object is left without an item
            // and counts as degenerate.
            m_pItem = pClone;
            m_pItem->SetDrawingObject(this);
            TellItem();
        }
    InvalidateCaches();
    return this;
}

void COleDo::SetParent(CDoContainer* pParent, bool quiet)
{
    CBaseDo::SetParent(pParent, quiet);
    if (m_pItem != nullptr) {
        TellItem();
        if (m_pItem->IsOpen())
            m_pItem->Close();
    }
}

void COleDo::SetDocumentRoot(Story::CRoot* pRoot)
{
    if (pRoot == m_pRoot)
        return;
    m_pRoot = pRoot;
    InvalidateCaches();
}

void COleDo::InvalidateCaches()
{
    CBaseDo::InvalidateCaches();
    m_pPresentation.reset();
}

void COleDo::CalcBounds()
{
    CRect box = m_rect;
    m_transform.ApplyToMaxRect(box);
    box.NormalizeRect();
    for (int kind = 0; kind < 3; ++kind)
        SetCachedBounds(kind, box);
}

CGdiFile* COleDo::GetPresentationPicture() const
{
    if (m_pItem == nullptr || m_pItem->IsBlank() || m_pItem->m_lpObject == nullptr)
        return nullptr;
    IDataObject* pData = nullptr;
    if (FAILED(m_pItem->m_lpObject->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&pData))) || pData == nullptr)
        return nullptr;
    CGdiFile* pPicture = nullptr;
    // The first format that loads wins: a metafile that is offered but fails to load gives way to
    // the next format.
    for (CLIPFORMAT format : { static_cast<CLIPFORMAT>(CF_METAFILEPICT), static_cast<CLIPFORMAT>(CF_ENHMETAFILE),
                               static_cast<CLIPFORMAT>(CF_DIB) }) {
        pPicture = PictureOf(pData, format);
        if (pPicture != nullptr)
            break;
    }
    pData->Release();
    return pPicture;
}

void COleDo::BuildPresentation() const
{
    if (m_pPresentation)
        return;
    // The list exists from here even when no picture is found, so an item without one is not asked
    // again at each redraw, only after InvalidateCaches.
    m_pPresentation = std::make_unique<CBaseDoVector>();
    std::unique_ptr<CGdiFile> picture(GetPresentationPicture());
    if (picture)
        ImportGdiFile(*m_pPresentation, m_rect, picture.get(), m_pRoot);
}

void COleDo::CreatePresentationObjects(CBaseDoVector& objects) const
{
    BuildPresentation();
    for (const CBaseDoPtr& object : *m_pPresentation) {
        Kernel::CPtr<CBaseDo> clone = object->Clone();
        if (!clone)
            continue;
        // Only the clone is transformed; the kept objects stay in the coordinates of m_rect, which
        // Render relies on.
        clone->Transform(m_transform);
        objects.push_back(clone);
    }
}

void COleDo::ConvertToCurves(CBaseDoVector& curves) const
{
    // Through the transform, as the convert command has them: a rotated
    // object converts to what it shows.
    CBaseDoVector objects;
    CreatePresentationObjects(objects);
    for (const CBaseDoPtr& object : objects)
        object->ConvertToCurves(curves);
}

int COleDo::GetMark() const
{
    if (m_pItem == nullptr)
        return MarkNone;
    const bool open = m_pItem->IsOpen() || m_pItem->GetItemState() == COleClientItem::activeUIState;
    // A closed embedded object gives 0 + 1 = 1, which is MarkNone, a closed link 1 + 1 = 2, an
    // open object 33 and an open link 34.
    return (m_pItem->GetType() == OT_LINK ? 1 : 0) + (open ? 33 : 1);
}

void COleDo::Render(QuarnGDI::CRenderContextStack* pStack)
{
    if (pStack == nullptr || m_pItem == nullptr || !IsVisibleIn(pStack))
        return;
    QuarnGDI::CTransformSession session(pStack, m_transform);
    BuildPresentation();
    for (const CBaseDoPtr& object : *m_pPresentation)
        object->RenderEffects(pStack);
    const int mark = GetMark();
    if (mark == MarkNone)
        return;
    // Marks one device pixel wide, whatever the zoom.
    const Q2DLtScale s = pStack->GetDeviceTransform().GetScale();
    // The geometric mean of the two scales: 2 and 8 give 4, so a device pixel is 0.25 units wide.
    // A scale of 0 makes the pixel 1 unit.
    const double scale = std::sqrt(std::fabs(s.GetScaleX() * s.GetScaleY()));
    const double pixel = scale > 0 ? 1.0 / scale : 1.0;
    const QuarnGDI::CFillSolid ink(RGB(0, 0, 0));
    const QuarnGDI::CFillNone none;
    QuarnGDI::CBrushSession brush(pStack, &none, nullptr);
    if (mark >= MarkOpen) {
        // Hatching over the object while it is open elsewhere.
        const QuarnGDI::CLineStyleSolid thin(pixel);
        QuarnGDI::CPenSession pen(pStack, &ink, nullptr, &thin);
        pStack->PushClip(m_rect);
        const double step = 6 * pixel;
        // A line starts d along the top and ends one height further left at the bottom, so
        // covering the rectangle takes d up to width plus height: 150 for 100 by 50. The parts
        // outside are cut by the clip.
        const double span = static_cast<double>(m_rect.Width()) + m_rect.Height();
        for (double d = 0; d < span && step > 0; d += step) {
            const POINT a { static_cast<LONG>(m_rect.left + d), m_rect.top };
            const POINT b { static_cast<LONG>(m_rect.left + d - m_rect.Height()), m_rect.bottom };
            pStack->DrawLine(a, b);
        }
        pStack->PopClip();
    }
    std::unique_ptr<QuarnGDI::CLineStyle> outline;
    if (m_pItem->GetType() == OT_LINK) {
        auto dotted = std::make_unique<QuarnGDI::CLineStyleDashed>(pixel);
        const int dots[] = { 2, 2 };
        dotted->SetSegmentSpacing(dots, 2);
        outline = std::move(dotted);
    } else {
        outline = std::make_unique<QuarnGDI::CLineStyleSolid>(pixel);
    }
    // The session is given a plain pointer, so outline must outlive it; being declared earlier, it
    // is destroyed later.
    QuarnGDI::CPenSession pen(pStack, &ink, nullptr, outline.get());
    pStack->DrawRectangle(m_rect);
}

void COleDo::Transform(const Q2DLtGeneral& t)
{
    CBaseDo::Transform(t);
    m_transform += t;
    if (m_transform.IsRotateOrShear()) {
        InvalidateCaches();
    } else {
        // Tests this step alone, so a plain move does not trouble the server.
        if (t.GetM11() != 1 || t.GetM22() != 1)
            UpdateServerExtent();
        CRect mapped = m_rect;
        m_transform.ApplyTo(mapped);
        // The scale moves into the rectangle and SetRect leaves at most a mirror in the transform,
        // so it is not applied twice: 0 to 100 scaled by 2 becomes 0 to 200 with no scale left.
        SetRect(mapped);
        InvalidateCaches();
    }
    TellItem();
}

void COleDo::UpdateServerExtent()
{
    if (m_pItem == nullptr || m_pItem->m_lpObject == nullptr)
        return;
    LPOLEOBJECT pObject = m_pItem->m_lpObject;
    DWORD status = 0;
    if (FAILED(pObject->GetMiscStatus(DVASPECT_CONTENT, &status)) || (status & kRecomposeOnResize) == 0)
        return;
    CRect box = m_rect;
    m_transform.ApplyToMaxRect(box);
    SIZEL size { ToHimetric(std::fabs(static_cast<double>(box.Width()))), ToHimetric(std::fabs(static_cast<double>(box.Height()))) };
    CWaitCursor wait;
    // Remembered so that a server started here is closed again, even after an OLE error, while one
    // that was already running stays.
    const bool wasRunning = ::OleIsRunning(pObject) != FALSE;
    try {
        if (!wasRunning)
            ::OleRun(pObject);
        const HRESULT hr = pObject->SetExtent(DVASPECT_CONTENT, &size);
        if (FAILED(hr))
            AfxThrowOleException(hr);
        // Comes after SetExtent, so that the cached picture is refreshed for the new size.
        m_pItem->UpdateCache();
    } catch (COleException* e) {
        // The error is shown and goes no further, so the resizing in Transform still completes.
        e->ReportError();
        e->Delete();
    }
    if (!wasRunning && ::OleIsRunning(pObject))
        pObject->Close(OLECLOSE_SAVEIFDIRTY);
}

void COleDo::Serialize(CArchive& ar)
{
    // This number is the layout of the body, apart from the 10 in IMPLEMENT_SERIAL. Layouts newer
    // than 12 are refused, and the order of the fields below is the file format.
    int schema = 12;
    QCFF::SerializeSchema(ar, schema);
    if (ar.IsLoading() && schema > 12)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    CBaseDo::Serialize(ar);
    QCFF::Serialize(ar, static_cast<RECT&>(m_rect));
    QCFF::Serialize(ar, m_name);
    if (ar.IsStoring() || schema >= 12)
        m_transform.Serialize(ar);
    else
        ReadOldTransform(ar, &m_transform, 2);
    if (ar.IsStoring()) {
        // The item writes a pointer back to this object. An archive that is already storing this
        // object writes only a reference for it, so the two do not go round in circles.
        ar << static_cast<CObject*>(m_pItem);
        return;
    }
    DropItem();
    m_pPresentation.reset();
    auto* pItem = static_cast<COleDoCntrItem*>(ar.ReadObject(RUNTIME_CLASS(COleDoCntrItem)));
    m_pItem = pItem;
    if (m_pItem != nullptr) {
        m_pItem->SetDrawingObject(this);
        // An item whose object did not load is of no use.
        if (m_pItem->m_lpObject == nullptr)
            DropItem();
    }
    InvalidateCaches();
}
