#include "model/objects/metafile/ImportGdi.h"

#include "Vectrine/PicturesRes.h"
#include "model/host/DocumentHost.h"
#include "model/pictures/DIBitmap.h"
#include "model/pictures/ResourceBitmap.h"
#include "model/pictures/TransparentBitmap.h"
#include "model/objects/metafile/PictureFile.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/objects/quickshapes/QsGroup1Do.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/objects/text/TextFillAtt.h"
#include "model/base/Angles.h"

#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>
#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <Story/FontMetrics.h>
#include <Story/Root.h>
#include <Story/Story.h>

#include <afxwin.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

LONG ClampImportCoordinate(long long v)
{
    return static_cast<LONG>(std::clamp(v, -ImportCoordinateLimit, ImportCoordinateLimit));
}

LONG ImportMulDiv(LONG a, LONG b, LONG c)
{
    if (c == 0)
        c = 1;
    return ClampImportCoordinate(static_cast<long long>(a) * b / c);
}

CImportGdi::~CImportGdi() = default;

void CImportGdi::BeginProgress(int end)
{
    m_pProgress = GetDocumentHost().MakeProgress(IDS_IMPORTING_METAFILE, 0, std::max(end, 0), 1);
    m_pProgress->Restart();
}

void CImportGdi::AdvanceProgress(int n)
{
    if (m_pProgress && n > 0)
        m_pProgress->Advance(n);
}

void CImportGdi::EndProgress()
{
    if (!m_pProgress)
        return;
    m_pProgress->Complete();
    m_pProgress.reset();
}

POINT* CImportGdi::Points(size_t count)
{
    if (m_points.size() < count)
        m_points.resize(count);
    return m_points.data();
}

void CImportGdi::Append(CBaseDo* pObject)
{
    m_objects.emplace_back(pObject);
}

void CImportGdi::ApplyGdiStyle(CBaseDo* pObject, HDC hdc, bool useBrush) const
{
    LOGBRUSH brush {};
    brush.lbStyle = BS_NULL;
    if (useBrush)
        ::GetObjectW(::GetCurrentObject(hdc, OBJ_BRUSH), sizeof brush, &brush);
    // Hatched and pattern brushes fill with their colour.
    if (useBrush && brush.lbStyle != BS_NULL)
        pObject->SetFill(QuarnGDI::CFillSolid(brush.lbColor & 0xFFFFFF), false, false);
    else
        pObject->SetFill(QuarnGDI::CFillNone(), false, false);

    LOGPEN pen {};
    pen.lopnStyle = PS_SOLID;
    if (::GetObjectW(::GetCurrentObject(hdc, OBJ_PEN), sizeof pen, &pen) == 0)
        pen.lopnStyle = PS_SOLID;
    if ((pen.lopnStyle & PS_STYLE_MASK) == PS_NULL) {
        pObject->SetLineStyle(QuarnGDI::CLineStyleNone(), QuarnGDI::CLineStyle::MaskAll);
        return;
    }
    pObject->SetLineFill(QuarnGDI::CFillSolid(pen.lopnColor & 0xFFFFFF));
    // A zero-width pen draws a hairline: half a point here.
    double width = pen.lopnWidth.x != 0 ? ConvertLength(std::fabs(static_cast<double>(pen.lopnWidth.x))) : 500.0;
    // Within the coordinates' own range, so that bounds with the line stay
    // representable.
    if (!std::isfinite(width))
        width = 500.0;
    width = std::min(width, static_cast<double>(ImportCoordinateLimit));
    pObject->SetLineStyle(QuarnGDI::CLineStyleSolid(width), QuarnGDI::CLineStyle::MaskAll);
}

void CImportGdi::AddPolyline(const POINT* pPoints, int count, HDC hdc, bool closed)
{
    if (pPoints == nullptr || count < 2)
        return;
    Q2DCurve curve;
    curve.AddPolyline(pPoints, count);
    curve.SetIsClosed(closed ? TRUE : FALSE);
    auto* pObject = new CPolyCurveDo(curve);
    ApplyGdiStyle(pObject, hdc, closed);
    Append(pObject);
}

void CImportGdi::AddPolyPolygon(const POINT* pPoints, const int* pCounts, int polygons, HDC hdc)
{
    if (pPoints == nullptr || pCounts == nullptr || polygons <= 0)
        return;
    Q2DPolyCurve curves;
    const POINT* p = pPoints;
    for (int i = 0; i < polygons; ++i) {
        if (pCounts[i] >= 2) {
            auto* pCurve = new Q2DCurve;
            pCurve->AddPolyline(p, pCounts[i]);
            pCurve->SetIsClosed(TRUE);
            curves.Add(pCurve);
        }
        p += std::max(pCounts[i], 0);
    }
    if (curves.IsEmpty())
        return;
    auto* pObject = new CPolyCurveDo(curves);
    ApplyGdiStyle(pObject, hdc, true);
    Append(pObject);
}

void CImportGdi::AddQuickShape(const CRect& rect, int shape, HDC hdc)
{
    CRect box(rect);
    box.NormalizeRect();
    auto* pObject = new CQsGroup1Do(shape == ShapeEllipse ? 1 : 0);
    pObject->SetBounds(box);
    ApplyGdiStyle(pObject, hdc, true);
    Append(pObject);
}

void CImportGdi::AddBackground(const CRect& rect, HDC hdc)
{
    CRect box(rect);
    box.NormalizeRect();
    auto* pObject = new CQsGroup1Do(0);
    pObject->SetBounds(box);
    pObject->SetLineStyle(QuarnGDI::CLineStyleNone(), QuarnGDI::CLineStyle::MaskAll);
    pObject->SetFill(QuarnGDI::CFillSolid(::GetBkColor(hdc) & 0xFFFFFF), false, false);
    Append(pObject);
}

void CImportGdi::AddBitmap(const CRect& rect, QuarnGDI::CLtBitmap* pBitmap)
{
    if (pBitmap == nullptr || !pBitmap->IsValid())
        return;
    Kernel::CPtr<QuarnGDI::CLtBitmap> held(pBitmap);
    auto* pObject = new CNewBitmapDo(new QuarnGDI::BitmapResource(pBitmap));
    CRect box(rect);
    box.NormalizeRect();
    // Without a rectangle the picture takes its size on paper at the
    // screen's resolution.
    if (box.Width() <= 0 || box.Height() <= 0)
        box = CRect(box.TopLeft(),
                    CSize(ImportMulDiv(pBitmap->Width(), 72000, QuarnGDI::BitmapResource::DefaultResolution),
                          ImportMulDiv(pBitmap->Height(), 72000, QuarnGDI::BitmapResource::DefaultResolution)));
    pObject->SetBounds(box);
    Append(pObject);
}

void CImportGdi::AddBitmapFromFile(const CRect& rect, const CResourceBitmap& picture)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = LoadPictureFile(picture.GetFileName());
    if (!bitmap)
        return;
    const size_t before = m_objects.size();
    AddBitmap(rect, bitmap.Get());
    if (m_objects.size() > before)
        if (auto* pObject = dynamic_cast<CNewBitmapDo*>(m_objects.back().Get()))
            pObject->GetBitmapResource()->SetFileName(picture.GetFileName());
}

namespace {

// The picture's packed DIB as the rendering library's bitmap; null when the
// bitmap refuses it.
Kernel::CPtr<QuarnGDI::CLtBitmap> BitmapOfDib(const CDIBitmap& picture)
{
    if (!picture.IsValid())
        return nullptr;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, picture.GetDibSize());
    if (block == nullptr)
        return nullptr;
    if (void* p = ::GlobalLock(block)) {
        std::memcpy(p, picture.GetDib(), picture.GetDibSize());
        ::GlobalUnlock(block);
    }
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = new QuarnGDI::CLtBitmap;
    const bool made = bitmap->CreateFromHglobal(block);
    ::GlobalFree(block);
    return made && bitmap->IsValid() ? bitmap : nullptr;
}

}  // namespace

void CImportGdi::AddDib(const CRect& rect, const CDIBitmap& picture)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = BitmapOfDib(picture);
    if (bitmap)
        AddBitmap(rect, bitmap.Get());
}

void CImportGdi::AddMaskedDib(const CRect& rect, const CTransparentBitmap& picture)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> colour = BitmapOfDib(picture.GetColour());
    if (!colour)
        return;
    if (Kernel::CPtr<QuarnGDI::CLtBitmap> mask = BitmapOfDib(picture.GetMask())) {
        // The mask is white where the picture is transparent: inverted, it
        // is the picture's alpha.
        mask->AdjustBitmapDepth(8);
        for (LONG y = 0; y < mask->Height(); ++y) {
            BYTE* p = mask->GetBits(CPoint(0, y));
            for (LONG x = 0; x < mask->Width(); ++x)
                p[x] = static_cast<BYTE>(~p[x]);
        }
        colour->SetBitmapAlpha(mask.Get());
    }
    AddBitmap(rect, colour.Get());
}

namespace {

// The code page of a font's character set for 8-bit text; the sets the
// system cannot convert read as the ANSI page.
UINT CharsetCodePage(BYTE charset)
{
    return charset == OEM_CHARSET ? CP_OEMCP : CP_ACP;
}

// A font height beyond this (in the reader's units) is not one: the size
// falls back to the story's own.
constexpr LONG kMaxImportFontHeight = 1 << 24;

}  // namespace

CString CImportGdi::TextFromBytes(const BYTE* pBytes, size_t count, HDC hdc)
{
    if (pBytes == nullptr || count == 0)
        return CString();
    LOGFONTW font {};
    ::GetObjectW(::GetCurrentObject(hdc, OBJ_FONT), sizeof font, &font);
    const auto* pChars = reinterpret_cast<LPCSTR>(pBytes);
    const int length = static_cast<int>(std::min<size_t>(count, 0x7FFFFFFF / 2));
    const UINT page = CharsetCodePage(font.lfCharSet);
    const int wide = ::MultiByteToWideChar(page, 0, pChars, length, nullptr, 0);
    CString text;
    if (wide > 0) {
        ::MultiByteToWideChar(page, 0, pChars, length, text.GetBuffer(wide), wide);
        text.ReleaseBuffer(wide);
        return text;
    }
    // A page the system cannot convert: byte for byte.
    for (int i = 0; i < length; ++i)
        text += static_cast<wchar_t>(pBytes[i]);
    return text;
}

void CImportGdi::AddText(const CString& text, const std::vector<double>* pAdvances, POINT point, HDC hdc, double sx,
                         double sy, double turn)
{
    if (text.IsEmpty() || m_pRoot == nullptr)
        return;
    LOGFONTW font {};
    ::GetObjectW(::GetCurrentObject(hdc, OBJ_FONT), sizeof font, &font);
    sx = std::isfinite(sx) ? std::fabs(sx) : 1.0;
    sy = std::isfinite(sy) ? std::fabs(sy) : 1.0;
    const double scale = std::sqrt(sx * sy);

    // The face, weight, slant and colour of the context; the size taken
    // into document units here, so the object itself is never scaled.
    Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
    font.lfFaceName[LF_FACESIZE - 1] = 0;
    if (font.lfFaceName[0] != 0)
        delta->SetFace(CString(font.lfFaceName));
    const double height = std::fabs(static_cast<double>(font.lfHeight)) * scale;
    if (height >= 1 && height <= kMaxImportFontHeight)
        delta->SetInt(Story::GlyphIntSize, static_cast<int>(std::lround(height)));
    // An anisotropic mapping widens or narrows the glyphs.
    if (scale > 0 && std::fabs(sx / sy - 1) > 1e-3)
        delta->SetFloat(Story::GlyphFloatWidth, std::clamp(std::sqrt(sx / sy), 0.01, 100.0));
    delta->SetInt(Story::GlyphIntWeight, font.lfWeight > 0 ? std::clamp<int>(font.lfWeight, 100, 900) : 400);
    delta->SetInt(Story::GlyphIntItalic, font.lfItalic ? 1 : 0);
    delta->SetColorAtt(new CTextFillAtt(static_cast<COLORREF>(::GetTextColor(hdc) & 0xFFFFFF)));

    Kernel::CPtr<CArtTextDo> object(new CArtTextDo);
    object->SetDocumentRoot(m_pRoot);
    CTextAtt* pFrame = object->GetTextAtt();
    Story::CStory* pStory = pFrame != nullptr ? pFrame->GetStory() : nullptr;
    if (pStory == nullptr)
        return;
    // Every glyph, the paragraph ends and what new text would take.
    auto applyEverywhere = [pStory](const Story::CGlyphAttsDelta& change) {
        pStory->ApplyGlyphDelta(0, pStory->GetClientGlyphCount() + 1, change);
        Kernel::CPtr<Story::CGlyphAtts> defaults(change.Apply(pStory->GetDefaultGlyphAtts()));
        pStory->SetDefaultGlyphAtts(defaults);
    };
    // The attributes first, so the frame is first laid out in them.
    applyEverywhere(*delta);
    object->SetText(text);
    object->SetLineStyle(QuarnGDI::CLineStyleNone(), QuarnGDI::CLineStyle::MaskAll);

    // Letter spacing, as a fraction of the font's height: what the record's
    // advances add to the glyphs' own, shared out over the characters.
    const Story::CGlyphAtts& atts = pStory->GetGlyphAtts(0);
    const double size = std::max(atts.GetInt(Story::GlyphIntSize), 1);
    const int count = text.GetLength();
    double spacing = ::GetTextCharacterExtra(hdc) * sx;
    if (pAdvances != nullptr && !pAdvances->empty()) {
        double wanted = 0, natural = 0;
        for (int i = 0; i < count; ++i) {
            wanted += i < static_cast<int>(pAdvances->size()) ? (*pAdvances)[static_cast<size_t>(i)] * sx : 0;
            natural += Story::CFontMetrics::GetGlyph(atts, text[i]).Advance() * atts.GetFloat(Story::GlyphFloatWidth);
        }
        spacing = (wanted - natural) / count;
    }
    if (std::isfinite(spacing) && std::fabs(spacing / size) > 1e-6) {
        Kernel::CPtr<Story::CGlyphAttsDelta> spaced(new Story::CGlyphAttsDelta);
        spaced->SetFloat(Story::GlyphFloatLetterSpace, std::clamp(spacing / size, -1.0, 10.0));
        applyEverywhere(*spaced);
    }
    object->InvalidateAll();

    // The point names the baseline, the top of the line or its bottom (the
    // reader has put the current position there for TA_UPDATECP).
    const UINT align = ::GetTextAlign(hdc);
    const Story::CFontLineMetrics line = Story::CFontMetrics::GetLine(atts);
    double baselineY = point.y;
    if ((align & TA_BASELINE) != TA_BASELINE)
        baselineY += (align & TA_BOTTOM) ? -line.descent : line.ascent;
    object->MoveOriginTo(point.x, ClampImportCoordinate(std::llround(baselineY)));

    // Escapement and any turn of the mapping, anticlockwise as seen (y
    // grows down the page), about the point.
    const double degrees = (font.lfEscapement % 3600) / 10.0 + (std::isfinite(turn) ? turn : 0.0);
    const unsigned short angle = NormaliseAngle(static_cast<int>(std::lround(degrees * 100)));
    if (angle != 0) {
        const double radians = angle / 18000.0 * std::numbers::pi;
        const double c = std::cos(radians), s = std::sin(radians);
        const double x = point.x, y = point.y;
        object->Transform(Q2DLtGeneral(c, s, x - c * x - s * y, -s, c, y + s * x - c * y));
        object->AddRotation(angle);
    }
    Append(object.Get());
}
