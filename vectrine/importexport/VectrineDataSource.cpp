/*
 * Offers a selection, or one spread of a document, as clipboard and drag data, and renders the
 * same content as pictures for export. The constructors go through Init, which settles the area in
 * m_rect that every picture covers. OfferFormats only promises the selection and picture formats;
 * OnRenderData and OnRenderFileData produce them when a receiver asks. Bitmaps and metafiles are
 * all drawn by Render, which prefers the selection to the spread. DetachFromDocument can first
 * swap the selection for a private copy in a document of its own.
 */
#include "importexport/VectrineDataSource.h"
#include "model/stdobj/StartupGlobals.h"

#include "importexport/ExportOptions.h"
#include "importexport/FilterRegistry.h"
#include "importexport/import/ImportMan.h"
#include "model/pictures/EnhMetafile.h"
#include "model/pictures/QGdiBitmapFile.h"

#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/BaseDo.h"
#include "model/objects/ole/OleDo.h"
#include "model/objects/ole/OleDoCntrItem.h"
#include "model/objects/text/TextAtt.h"
#include "model/pictures/DIBitmap.h"
#include "model/pictures/Metafile.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"

#include <Common/FF.h>
#include <Kernel/ArchiveMaps.h>
#include <Kernel/Ptr.h>
#include <QuarnGDI/contexts/AlphaBitmapRC.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/Metafile.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/WindowsMetaFileRC.h>
#include <QuiStory/StoryData.h>
#include <Story/Root.h>
#include <Story/Story.h>

#include <cstring>
#include <vector>

namespace {

// The unit of m_rect and the bounds: 1000 units are one point, so 36000 are half an inch.
constexpr int kUnitsPerInch = 72000;
constexpr int kSelectionInfoSchema = 10;

// Pixels covering a length of units at a resolution, rounded up.
LONG PixelsFor(LONG units, int resolution)
{
    // The product needs 64 bits: ten inches at 3000 dots per inch is 720000 * 3000 = 2160000000,
    // too much for a LONG.
    const long long product = static_cast<long long>(units) * resolution;
    // Rounding up keeps a partly covered pixel: at 96, 72000 units give 96 pixels and 72001 give
    // 97.
    return static_cast<LONG>((product + kUnitsPerInch - 1) / kUnitsPerInch);
}

// A packed DIB of a 32-bit straight-alpha bitmap, rows bottom-up: 32 bits
// keeping alpha, or laid over white at 24 bits.
HGLOBAL PackDib(const QuarnGDI::CLtBitmap& bitmap, bool keepAlpha, int resolution)
{
    const LONG width = bitmap.Width();
    const LONG height = bitmap.Height();
    // The loop below steps four bytes a pixel, so any other depth is refused.
    if (width <= 0 || height <= 0 || bitmap.GetBitsPerPixel() != 32)
        return nullptr;
    const WORD bits = keepAlpha ? 32 : 24;
    // DIB rows are padded to a multiple of four bytes: 3 pixels at 24 bits are 9 bytes and take
    // 12. The padding stays zero from the allocation.
    const size_t rowSize = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t size = sizeof(BITMAPINFOHEADER) + rowSize * static_cast<size_t>(height);
    HGLOBAL hDib = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* pBytes = hDib != nullptr ? static_cast<BYTE*>(::GlobalLock(hDib)) : nullptr;
    if (pBytes == nullptr) {
        if (hDib != nullptr)
            ::GlobalFree(hDib);
        return nullptr;
    }
    BITMAPINFOHEADER header {};
    header.biSize = sizeof(header);
    header.biWidth = width;
    // A positive height tells readers that the bottom row comes first, which is how the loop
    // places the rows.
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(rowSize * static_cast<size_t>(height));
    // Pixels per metre.
    header.biXPelsPerMeter = header.biYPelsPerMeter = ::MulDiv(resolution, 10000, 254);
    std::memcpy(pBytes, &header, sizeof(header));
    // A DIB stores blue, green, red, so red and blue are swapped when the source is in RGB order.
    const bool rgb = bitmap.GetColourOrder() == Kernel::ColourOrder_RGB;
    for (LONG y = 0; y < height; ++y) {
        const BYTE* pSource = bitmap.GetBits(CPoint(0, y));
        // The top source row goes last: with a height of 3, row 0 lands in place 2.
        BYTE* pRow = pBytes + sizeof(header) + rowSize * static_cast<size_t>(height - 1 - y);
        for (LONG x = 0; x < width; ++x, pSource += 4) {
            BYTE b = pSource[rgb ? 2 : 0], g = pSource[1], r = pSource[rgb ? 0 : 2];
            const BYTE a = pSource[3];
            if (keepAlpha) {
                pRow[4 * x] = b;
                pRow[4 * x + 1] = g;
                pRow[4 * x + 2] = r;
                pRow[4 * x + 3] = a;
            } else {
                // Over white: c * a + 255 * (1 - a).
                auto over = [a](BYTE c) { return static_cast<BYTE>((c * a + 255 * (255 - a) + 127) / 255); };
                // With alpha 128, a value of 100 becomes (12800 + 32385 + 127) / 255 = 177. The
                // 127 makes the division round to the nearest value.
                pRow[3 * x] = over(b);
                pRow[3 * x + 1] = over(g);
                pRow[3 * x + 2] = over(r);
            }
        }
    }
    ::GlobalUnlock(hDib);
    // The handle now belongs to the caller, who must free it or pass it on.
    return hDib;
}

}  // namespace

void CSelectionInfo::Serialize(CArchive& ar)
{
    // A record of a newer program is refused, not misread.
    QCFF::SerializeSchema(ar, 0, kSelectionInfoSchema);
    // Stored as four raw LONGs in the order left, top, right, bottom; both directions must keep
    // this order.
    LONG values[4] = { m_bounds.left, m_bounds.top, m_bounds.right, m_bounds.bottom };
    if (ar.IsStoring()) {
        ar.Write(values, sizeof(values));
    } else {
        // A short read throws before m_bounds is changed.
        if (ar.Read(values, sizeof(values)) != sizeof(values))
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        m_bounds.SetRect(values[0], values[1], values[2], values[3]);
    }
}

CLIPFORMAT CVectrineDataSource::GetSelectionFormat()
{
    return static_cast<CLIPFORMAT>(StartupGlobals::GetClipboardFormats().selection);
}

CLIPFORMAT CVectrineDataSource::GetPositionalSelectionFormat()
{
    return static_cast<CLIPFORMAT>(StartupGlobals::GetClipboardFormats().positionalSelection);
}

CLIPFORMAT CVectrineDataSource::GetTransparentDibFormat()
{
    return static_cast<CLIPFORMAT>(StartupGlobals::GetClipboardFormats().transparentDib);
}

// Works on its own copy of the selection, which the destructor deletes. The empty rectangle makes
// Init take the selection's display bounds as the area.
CVectrineDataSource::CVectrineDataSource(CSelection* pSelection)
{
    CSelection* pCopy = pSelection != nullptr ? new CSelection(*pSelection) : nullptr;
    m_bOwnsSelection = pCopy != nullptr;
    Init(nullptr, -1, pCopy, CRect(0, 0, 0, 0));
}

// Makes no copy, so pSelection must stay alive for as long as the source uses it.
CVectrineDataSource::CVectrineDataSource(CVectrineDoc* pDoc, int spreadIndex, CSelection* pSelection, const CRect& rect)
{
    Init(pDoc, spreadIndex, pSelection, rect);
}

CVectrineDataSource::CVectrineDataSource(CVectrineDoc* pDoc, int spreadIndex, const CExportOptions& options)
{
    // An empty selection is treated as none, so both selection areas then fall back to the whole
    // spread.
    CSelection* pSelection = pDoc != nullptr && pDoc->GetSelection().GetCount() > 0 ? &pDoc->GetSelection() : nullptr;
    switch (options.m_nExportArea) {
    case CExportOptions::AreaSelectedRegion:
        if (pSelection != nullptr) {
            // Everything in the selection's visible area is drawn.
            pSelection->RecalcBounds();
            // The selection itself is not passed on, only its bounds as the area. Render therefore
            // draws the spread, including unselected objects that lie within those bounds.
            Init(pDoc, pSelection->GetSpreadIndex(), nullptr, pSelection->GetDisplayBounds());
            return;
        }
        Init(pDoc, spreadIndex, nullptr, CRect(0, 0, 0, 0));
        return;
    case CExportOptions::AreaSelectedObjects:
        // Here the selection is passed on, so only its objects are drawn.
        Init(pDoc, pSelection != nullptr ? pSelection->GetSpreadIndex() : spreadIndex, pSelection, CRect(0, 0, 0, 0));
        return;
    default:
        Init(pDoc, spreadIndex, nullptr, CRect(0, 0, 0, 0));
        return;
    }
}

CVectrineDataSource::~CVectrineDataSource()
{
    delete m_pInfo;
    // The selection goes before the document, because after DetachFromDocument it refers to
    // objects in that private document.
    if (m_bOwnsSelection)
        delete m_pSelection;
    if (m_bPrivateCopy)
        delete m_pDoc;
}

// Replaces the selection and document with copies, so that the source no longer depends on the
// original drawing. The new objects stay in local owners until the end, so an early return or an
// exception leaves the source with what it had. A second call does nothing.
void CVectrineDataSource::DetachFromDocument()
{
    if (m_bPrivateCopy || m_bTextEditing || m_pSelection == nullptr || m_pSelection->GetCount() == 0)
        return;
    // The copy is made the way a paste reads it: through the selection
    // stream, into a document of the source's own.
    CMemFile stream;
    WriteSelection(stream, false);
    // Writing leaves the position at the end, and reading must start at the beginning.
    stream.SeekToBegin();
    auto pDoc = std::make_unique<CVectrineDoc>();
    // The page layout of the drawing the objects came from.
    if (CVectrineDoc* pSource = m_pSelection->GetDocument())
        pDoc->SetDocModel(pSource->GetDocModel());
    else
        pDoc->SetDocModel(CVnDocModel(QuarnUiGdi::DocModel::TypeDrawing));
    auto pCopy = std::make_unique<CSelection>(pDoc.get());
    CImportMan::ReadSelection(stream, *pCopy, nullptr);
    CSpread* pSpread = pDoc->GetSpread(0);
    if (pSpread == nullptr)
        return;
    // A copy of the list, because it is given back to pCopy below once that selection has been
    // moved to the new spread.
    const CBaseDoVector objects = pCopy->GetObjects();
    for (const CBaseDoPtr& object : objects)
        pSpread->AddObject(object.Get());
    // Read before SetObjects and set again after it, so that the copy keeps the same key object.
    CBaseDo* pKey = pCopy->GetKeyObject();
    pCopy->SetSpread(0);
    pCopy->SetObjects(objects, 0);
    if (pKey != nullptr)
        pCopy->SetKeyObject(pKey);
    m_pSelection->RecalcBounds();
    pCopy->RecalcBounds();
    // The area must follow the objects if they landed elsewhere: an outline moved from (1000,
    // 2000) to (0, 0) shifts m_rect by (-1000, -2000). m_pInfo is not touched, so the positional
    // format still carries the original bounds.
    const CSize moved = pCopy->GetOutlineBounds().TopLeft() - m_pSelection->GetOutlineBounds().TopLeft();
    m_rect.OffsetRect(moved);
    // A borrowed selection stays with its owner; only an earlier copy of our own is deleted.
    if (m_bOwnsSelection)
        delete m_pSelection;
    m_pSelection = pCopy.release();
    m_bOwnsSelection = true;
    m_pDoc = pDoc.release();
    m_bPrivateCopy = true;
    m_nSpread = 0;
}

// Sets up everything but the ownership of the selection, which the constructors decide. Without a
// selection there is no m_pInfo, and so no positional format is offered.
void CVectrineDataSource::Init(CVectrineDoc* pDoc, int spreadIndex, CSelection* pSelection, const CRect& rect)
{
    m_pSelection = pSelection;
    if (pSelection != nullptr) {
        pSelection->RecalcBounds();
        m_pInfo = new CSelectionInfo(pSelection->GetOutlineBounds());
    }
    m_pDoc = pDoc;
    m_nSpread = spreadIndex;
    m_bThumbnail = false;
    m_bPrivateCopy = false;
    // Text being edited goes out as text only. A text object that is merely
    // selected is not being edited: its frame's layout must be the one the
    // text editor works in.
    m_bTextEditing = false;
    if (pSelection != nullptr && pSelection->GetDocument() != nullptr)
        for (const CBaseDoPtr& object : pSelection->GetObjects())
            if (const CTextAtt* pText = object->FindTextAtt()) {
                // Only the first object with text is compared with the layout being edited; with
                // no current layout, nothing counts as edited.
                const Story::CLayout* pEdited = pSelection->GetDocument()->GetStoryRoot().GetCurrentLayout();
                m_bTextEditing = pEdited != nullptr && pEdited == pText->GetLayout();
                break;
            }
    m_rect = rect;
    // A rectangle with an area is kept as given. Otherwise the selection's display bounds are
    // used, then the spread's bounds; if neither exists the area stays empty and RenderBitmap
    // returns null.
    if (m_rect.IsRectEmpty()) {
        if (pSelection != nullptr)
            m_rect = pSelection->GetDisplayBounds();
        else if (pDoc != nullptr && spreadIndex >= 0 && spreadIndex < pDoc->GetSpreadCount())
            m_rect = pDoc->GetSpread(spreadIndex)->GetBounds();
    }
}

int CVectrineDataSource::OleResolution()
{
    const int resolution = CPreferences::Files().GetOleResolution();
    // Zero or a negative setting would leave the pictures without a usable scale, so 96 stands in.
    return resolution > 0 ? resolution : 96;
}

// Registers a promise only; nothing is drawn until a receiver asks for the format. The -1 asks for
// the whole content rather than one page.
void CVectrineDataSource::DelayRender(CLIPFORMAT format, DWORD tymed)
{
    FORMATETC formatEtc = { format, nullptr, DVASPECT_CONTENT, -1, tymed };
    DelayRenderData(format, &formatEtc);
}

// The richest formats come first, since receivers usually take the first one they understand.
void CVectrineDataSource::OfferFormats(COleServerItem*, BOOL bIncludeLink, LPPOINT lpOffset, LPSIZE lpSize)
{
    // Text being edited: its text alone.
    if (m_bTextEditing) {
        OfferTextFormats();
        return;
    }
    // The base class turns a request for either selection format into a call of OnRenderFileData,
    // which writes the stream.
    if (m_pSelection != nullptr)
        DelayRender(GetSelectionFormat(), TYMED_HGLOBAL | TYMED_FILE);
    if (m_pInfo != nullptr)
        DelayRender(GetPositionalSelectionFormat(), TYMED_HGLOBAL | TYMED_FILE);
    // One OLE object: the object's own data stands for it.
    if (m_pSelection != nullptr && m_pSelection->GetCount() == 1)
        if (auto* pOle = dynamic_cast<COleDo*>(m_pSelection->GetItem(0)); pOle != nullptr && pOle->GetItem() != nullptr) {
            // The program's own formats are already offered at this point; the return leaves out
            // the pictures and text we would otherwise render ourselves.
            pOle->GetItem()->GetClipboardData(this, bIncludeLink, lpOffset, lpSize);
            return;
        }
    DelayRender(CF_METAFILEPICT, TYMED_MFPICT | TYMED_HGLOBAL);
    DelayRender(GetTransparentDibFormat(), TYMED_HGLOBAL);
    DelayRender(CF_DIB, TYMED_HGLOBAL);
    OfferTextFormats();
}

void CVectrineDataSource::OfferTextFormats()
{
    if (m_pSelection == nullptr)
        return;
    Story::CRoot* pRoot = m_pSelection->GetStoryRoot();
    if (pRoot == nullptr)
        return;
    // The first object with a text frame gives its whole text.
    for (const CBaseDoPtr& object : m_pSelection->GetObjects()) {
        CTextAtt* pText = object->FindTextAtt();
        // An object without a story is passed over, so a later one can still supply the text.
        if (pText == nullptr || pText->GetStory() == nullptr)
            continue;
        const Story::CStory& story = *pText->GetStory();
        QuiStory::WriteText(*pRoot, story, 0, story.GetClientGlyphCount(), *this);
        return;
    }
}

// --- rendering ----------------------------------------------------------------

void CVectrineDataSource::Render(QuarnGDI::CRenderContextStack* pStack)
{
    if (pStack == nullptr)
        return;
    if (m_pSelection != nullptr) {
        // Puts the selection itself into stacking order, so that overlapping objects cover each
        // other as in the drawing and not in the order they were picked.
        m_pSelection->Sort(CSelection::SortStacking);
        m_pSelection->Render(pStack);
        return;
    }
    if (m_pDoc != nullptr && m_nSpread >= 0 && m_nSpread < m_pDoc->GetSpreadCount()) {
        DWORD flags = CSpread::DrawFlagLayers;
        // A thumbnail adds this flag to the normal layer flag.
        if (m_bThumbnail)
            flags |= CSpread::DrawFlagAllLayers;
        m_pDoc->GetSpread(m_nSpread)->Render(*pStack, flags);
    }
}

// The result belongs to the caller, who takes it over with Attach as RenderDib does. It is null
// for an empty area, a resolution that isn't positive, or a failed bitmap.
QuarnGDI::CLtBitmap* CVectrineDataSource::RenderBitmap(int width, int height, int resolution, bool antialias, bool keepAlpha)
{
    if (m_rect.Width() <= 0 || m_rect.Height() <= 0 || resolution <= 0)
        return nullptr;
    // Unless both sizes are given, both are worked out from the area: 144000 by 72000 units at 96
    // make 192 by 96 pixels.
    if (width <= 0 || height <= 0) {
        width = PixelsFor(m_rect.Width(), resolution);
        height = PixelsFor(m_rect.Height(), resolution);
    }
    QuarnGDI::CAlphaBitmapRC target;
    if (!target.Create(width, height, &m_rect))
        return nullptr;
    target.SetDrawQuality(antialias ? QuarnGDI::DrawQuality_High : QuarnGDI::DrawQuality_Low);
    target.SetRasterDpi(resolution);
    {
        // The inner block ends the stack before the bitmap is taken from the target, so no drawing
        // is still under way.
        QuarnGDI::CRenderContextStack stack(&target);
        Render(&stack);
    }
    QuarnGDI::CLtBitmap* pBitmap = target.GetAlphaBitmap();
    if (pBitmap == nullptr || keepAlpha)
        return pBitmap;
    // Laid over white: fully opaque.
    const LONG w = pBitmap->Width();
    for (LONG y = 0; y < pBitmap->Height(); ++y) {
        BYTE* p = pBitmap->GetBits(CPoint(0, y));
        for (LONG x = 0; x < w; ++x, p += 4) {
            const BYTE a = p[3];
            // The three colours are treated alike, so their order doesn't matter. Alpha is read
            // beforehand and set to 255 only after they are blended.
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<BYTE>((p[c] * a + 255 * (255 - a) + 127) / 255);
            p[3] = 255;
        }
    }
    return pBitmap;
}

CDIBitmap* CVectrineDataSource::RenderDib(int resolution, bool keepAlpha)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap;
    // Alpha is kept here even for an opaque result, because PackDib lays the pixels over white
    // itself and they must be blended only once.
    bitmap.Attach(RenderBitmap(0, 0, resolution, true, true));
    if (!bitmap)
        return nullptr;
    HGLOBAL hDib = PackDib(*bitmap, keepAlpha, resolution);
    if (hDib == nullptr)
        return nullptr;
    auto* pDib = new CDIBitmap;
    // A refused handle is still ours to free; an accepted one goes with the picture.
    if (!pDib->LoadFromGlobal(hDib)) {
        ::GlobalFree(hDib);
        delete pDib;
        return nullptr;
    }
    return pDib;
}

// Draws into a metafile context that the caller has created and will close. False means that
// nothing was drawn. A negative resolution stands for the OLE setting.
bool CVectrineDataSource::RenderMetafileOnDC(HDC hdc, int resolution, int bands, bool enhanced)
{
    if (resolution < 0)
        resolution = OleResolution();
    if (bands < 0)
        bands = CPreferences::Files().GetFillBands();
    // Worked out from the same values as in the two callers, so the drawing fits the frame their
    // recording was created with.
    const CRect device = QuarnGDI::CWindowsMetaFileRC::CalculateDevRect(m_rect, kUnitsPerInch, resolution);
    if (hdc == nullptr || device.IsRectEmpty())
        return false;
    QuarnGDI::CWindowsMetaFileRC target(enhanced ? TRUE : FALSE);
    if (!target.InitOnDC(hdc, device, resolution, m_rect))
        return false;
    QuarnGDI::CRenderContextStack stack(&target);
    Render(&stack);
    return true;
}

CMetafile* CVectrineDataSource::RenderWindowsMetafile(int resolution, int bands)
{
    if (resolution < 0)
        resolution = OleResolution();
    const CRect device = QuarnGDI::CWindowsMetaFileRC::CalculateDevRect(m_rect, kUnitsPerInch, resolution);
    if (device.IsRectEmpty())
        return nullptr;
    QuarnGDI::CMetafile recording;
    HDC hdc = recording.Create(device);
    if (hdc == nullptr)
        return nullptr;
    // A metafile picture is anisotropic: its own window records say which
    // coordinates the picture's extents cover, so that a reader scales it
    // to its size rather than taking the pixels for hundredths of a millimetre.
    ::SetMapMode(hdc, MM_ANISOTROPIC);
    ::SetWindowOrgEx(hdc, device.left, device.top, nullptr);
    ::SetWindowExtEx(hdc, device.Width(), device.Height(), nullptr);
    ::SetViewportExtEx(hdc, device.Width(), device.Height(), nullptr);
    const bool drawn = RenderMetafileOnDC(hdc, resolution, bands, false);
    // Closed even when drawing failed, since a metafile recording has to be ended before its
    // handle can be used or dropped.
    HMETAFILE hMetafile = recording.Close();
    if (!drawn || hMetafile == nullptr)
        return nullptr;
    // From here on the recording no longer holds the handle, so its end can't destroy the metafile
    // given to the picture.
    recording.Detach();
    auto* pPicture = new CMetafile;
    if (!pPicture->Attach(hMetafile, &device, resolution)) {
        delete pPicture;
        return nullptr;
    }
    return pPicture;
}

CEnhMetafile* CVectrineDataSource::RenderEnhMetafile(int resolution, int bands)
{
    if (resolution < 0)
        resolution = OleResolution();
    const CRect device = QuarnGDI::CWindowsMetaFileRC::CalculateDevRect(m_rect, kUnitsPerInch, resolution);
    if (device.IsRectEmpty())
        return nullptr;
    QuarnGDI::CEnhMetafile recording;
    HDC hdc = recording.Create(device, resolution);
    if (hdc == nullptr)
        return nullptr;
    // Unlike the Windows metafile, this one gets no mapping calls here; its Create is given the
    // frame and the resolution instead.
    const bool drawn = RenderMetafileOnDC(hdc, resolution, bands, true);
    HENHMETAFILE hMetafile = recording.Close();
    if (!drawn || hMetafile == nullptr)
        return nullptr;
    recording.Detach();
    auto* pPicture = new CEnhMetafile;
    if (!pPicture->SetFromHandle(hMetafile, false)) {
        // Refused, the handle stays ours.
        ::DeleteEnhMetaFile(hMetafile);
        delete pPicture;
        return nullptr;
    }
    return pPicture;
}

QuarnGDI::CLtBitmap* CVectrineDataSource::RenderBitmapForOptions(const CExportOptions& options, bool keepAlpha)
{
    // Options without a positive width and height leave the size to the resolution and the area.
    return RenderBitmap(options.m_nWidth, options.m_nHeight, options.m_nResolution, options.m_bAntiAliased != 0, keepAlpha);
}

CQGdiBitmapFile* CVectrineDataSource::RenderBitmapFile(const CExportOptions& options)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap;
    // Attach takes over the reference that RenderBitmap returns, and null passes through as a null
    // result.
    bitmap.Attach(RenderBitmapForOptions(options, true));
    return bitmap ? new CQGdiBitmapFile(bitmap.Get()) : nullptr;
}

CGdiFile* CVectrineDataSource::RenderExportPicture(const CExportOptions& options)
{
    // The metafile filters are known by what they write. The options' filter
    // index names a filter of the registry's export list.
    const CKPtrArray<CFilter>& filters = GetFilterRegistry().GetExportFilters();
    const CFilter* pFilter = options.m_nFilterIndex >= 0 && options.m_nFilterIndex < filters.GetSize()
                                 ? filters[options.m_nFilterIndex]
                                 : nullptr;
    // Only a vector filter supplies an extension. A raster filter or an index outside the list
    // leaves it empty, which leads to the bitmap at the end.
    const CString extension = pFilter != nullptr && pFilter->IsVector() ? pFilter->GetExtension() : CString();
    if (extension.CompareNoCase(L"wmf") == 0)
        return RenderWindowsMetafile(options.m_nResolution, options.m_nMetafileBands);
    if (extension.CompareNoCase(L"emf") == 0)
        return RenderEnhMetafile(options.m_nResolution, options.m_nMetafileBands);
    return RenderBitmapFile(options);
}

BOOL CVectrineDataSource::OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium)
{
    if (lpFormatEtc == nullptr || lpStgMedium == nullptr)
        return FALSE;
    // Only a medium without storage is filled here; one that the receiver brings along is left to
    // the base class.
    const bool empty = lpStgMedium->tymed == TYMED_NULL || lpStgMedium->hGlobal == nullptr;
    if (lpFormatEtc->cfFormat == CF_METAFILEPICT && empty && (lpFormatEtc->tymed & (TYMED_HGLOBAL | TYMED_MFPICT)) != 0) {
        // The -1 values stand for the user's settings. The picture object is deleted on leaving,
        // so its handle has to be detached first.
        std::unique_ptr<CMetafile> picture(RenderWindowsMetafile(-1, -1));
        HANDLE handle = picture ? picture->DetachHandle() : nullptr;
        if (handle == nullptr)
            return FALSE;
        lpStgMedium->tymed = TYMED_MFPICT;
        lpStgMedium->hMetaFilePict = static_cast<HGLOBAL>(handle);
        // Null here means that the receiver frees the handle by the usual OLE rule.
        lpStgMedium->pUnkForRelease = nullptr;
        return TRUE;
    }
    const bool transparent = lpFormatEtc->cfFormat == GetTransparentDibFormat();
    if ((lpFormatEtc->cfFormat == CF_DIB || transparent) && empty && (lpFormatEtc->tymed & TYMED_HGLOBAL) != 0) {
        // The transparent format keeps alpha at 32 bits, while CF_DIB gets the picture over white
        // at 24 bits.
        std::unique_ptr<CDIBitmap> dib(RenderDib(OleResolution(), transparent));
        HANDLE handle = dib ? dib->DetachHandle() : nullptr;
        if (handle == nullptr)
            return FALSE;
        lpStgMedium->tymed = TYMED_HGLOBAL;
        lpStgMedium->hGlobal = static_cast<HGLOBAL>(handle);
        lpStgMedium->pUnkForRelease = nullptr;
        return TRUE;
    }
    // Everything else goes to the base class, including the selection formats, which return
    // through OnRenderFileData.
    return COleDataSource::OnRenderData(lpFormatEtc, lpStgMedium);
}

BOOL CVectrineDataSource::OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile)
{
    // Without a selection there is nothing to write, so the base class answers.
    if (lpFormatEtc == nullptr || pFile == nullptr || m_pSelection == nullptr)
        return COleDataSource::OnRenderFileData(lpFormatEtc, pFile);
    const bool plain = lpFormatEtc->cfFormat == GetSelectionFormat();
    const bool positional = lpFormatEtc->cfFormat == GetPositionalSelectionFormat();
    if (!plain && !positional)
        return COleDataSource::OnRenderFileData(lpFormatEtc, pFile);
    WriteSelection(*pFile, positional);
    return TRUE;
}

void CVectrineDataSource::ClearClipboardOnExit()
{
    // Data that another program or another kind of source has put on the clipboard is left alone.
    if (dynamic_cast<CVectrineDataSource*>(COleDataSource::GetClipboardOwner()) == nullptr)
        return;
    const bool clear = CPreferences::Files().IsClearClipboardOnExit();
    if (clear)
        ::OleSetClipboard(nullptr);
    else
        COleDataSource::FlushClipboard();
}

void CVectrineDataSource::WriteSelection(CFile& file, bool positional)
{
    if (m_pSelection == nullptr)
        return;
    CArchive ar(&file, CArchive::store, 4096);
    // Lets objects reach their document through the archive while they are being stored.
    ar.m_pDocument = m_pSelection->GetDocument();
    Persist::CArchiveMaps& maps = Persist::CArchiveMaps::Instance();
    // The maps are opened for this archive and must be closed again on both the normal and the
    // failing path.
    maps.OpenArchive(ar);
    try {
        m_pSelection->Serialize(ar);
        // The bounds follow the selection, so both formats begin alike and the positional one only
        // adds to the end.
        if (positional && m_pInfo != nullptr)
            m_pInfo->Serialize(ar);
    } catch (...) {
        maps.CloseArchive(ar);
        // Abort shuts the archive without throwing, so the original exception is the one passed
        // on.
        ar.Abort();
        throw;
    }
    maps.CloseArchive(ar);
    // Flushes the buffer into the file but leaves the file open, which DetachFromDocument needs in
    // order to rewind its stream.
    ar.Close();
}
