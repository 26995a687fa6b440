/*
 * Turns an opened PDF into drawing objects of a document, one document page per PDF page. The
 * importer first fits the document's page size and page count to the file, then has the PDF
 * library walk the pages and call back with paths, text, gradients and pictures. Callbacks map
 * their geometry through the current page's transform, build a styled object and hand it to a
 * common step that clips it and adds it to the current spread. Document, spread and page transform
 * are shared state that holds good just while a page is being imported, so the callbacks depend on
 * that order. Errors gather in a handler that knows the current page and feed the report shown
 * afterwards. A static initialiser registers the importer as the program's opener for PDF files.
 */
#include "importexport/import/PdfImporter.h"

#include "Vectrine/PdfImportRes.h"
#include "model/document/ImportedFiles.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/document/PageSizes.h"
#include "model/document/PageTransfer.h"
#include "model/host/DocumentHost.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/containers/PortholeDo.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/objects/metafile/ImportGdi.h"
#include "model/objects/quickshapes/QsGroup1Do.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/objects/text/TextFillAtt.h"

#include <Common/PaperSizes.h>
#include <Common/Progress.h>
#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolygon.h>
#include <Q2DShapeMan.h>
#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/colour/CMYKColour.h>
#include <QuarnGDI/colour/ColourIntPair.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillRadial.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <Story/FontMetrics.h>
#include <Story/Root.h>
#include <Story/Story.h>
#include <vnpath.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <utility>

using QuarnPdfImport::CClipPath;
using QuarnPdfImport::CColour;
using QuarnPdfImport::CGraphicsState;
using QuarnPdfImport::CMatrix;
using QuarnPdfImport::CPageInfo;
using QuarnPdfImport::CPath;
using QuarnPdfImport::CPdfDocument;
using QuarnPdfImport::CSubpath;
using QuarnPdfImport::CTextColumn;
using QuarnPdfImport::PaintFill;
using QuarnPdfImport::PaintStroke;

namespace {

// The file's name on this system: the PDF library opens files itself, past
// the file layer that turns the program's paths (C:\...) into native ones.
std::string NativePath(LPCTSTR path)
{
    // A null path gives an empty string, which IsPdfFile and OpenFile take as failure without
    // calling the library.
    return path != nullptr ? VnToNativePath(path) : std::string();
}

// Rounds to the nearest unit and keeps the result inside the import limits. Infinity and NaN
// become 0.
LONG Coordinate(double v)
{
    if (!std::isfinite(v))
        return 0;
    // The clamp to 1e18 comes before the rounding because llround has no defined result for values
    // outside a 64-bit integer; ClampImportCoordinate then narrows to what a LONG coordinate may
    // hold.
    return ClampImportCoordinate(std::llround(std::clamp(v, -1e18, 1e18)));
}

// The point goes through the matrix in floating point and is rounded just once, at the end, so
// chained transforms add no rounding error of their own.
POINT Map(const CMatrix& m, const QuarnPdfImport::CPoint& p)
{
    double x, y;
    m.Apply(p.x, p.y, x, y);
    return POINT { Coordinate(x), Coordinate(y) };
}

COLORREF ToColorRef(const CColour& c)
{
    return RGB(c.red, c.green, c.blue);
}

// The program's colour: process inks stay inks, shown through the
// document's colour transform like any CMYK colour of its own.
std::unique_ptr<QuarnGDI::CColour> ToColour(const CColour& c)
{
    if (c.cmyk)
        return std::make_unique<QuarnGDI::CCMYKColour>(c.cyan, c.magenta, c.yellow, c.black);
    return std::make_unique<QuarnGDI::CRGBColour>(ToColorRef(c));
}

QuarnGDI::CFillSolid SolidFill(const CColour& c)
{
    return QuarnGDI::CFillSolid(*ToColour(c));
}

// Each subpath of at least two nodes as a curve in document units.
Q2DPolyCurve ToCurves(const CPath& path, const CMatrix& m)
{
    // A subpath with a start point and no segments is left out, so a path made of nothing else
    // gives an empty result; VisitPath and AddOutlines test for that before making an object.
    Q2DPolyCurve curves;
    for (const CSubpath& sp : path.subpaths) {
        if (sp.segments.empty())
            continue;
        auto* pCurve = new Q2DCurve;
        pCurve->StartCurve(Map(m, sp.start));
        for (const auto& s : sp.segments) {
            if (s.curve)
                pCurve->AddCubic(Map(m, s.c1), Map(m, s.c2), Map(m, s.to));
            else
                pCurve->AddLine(Map(m, s.to));
        }
        if (sp.closed)
            pCurve->AddClose();
        curves.Add(pCurve);
    }
    return curves;
}

// How far a curved clip's polygon may stray from its curves, in document
// units (a fortieth of a millimetre).
constexpr double kClipTolerance = 70;

// Rounds outwards, so the rectangle covers what the file paints: 10.2 to 19.1 becomes 10 to 20,
// and a sliver from 10.2 to 10.5 keeps a width of 1 instead of vanishing.
CRect ToRect(const QuarnPdfImport::CRect& r)
{
    return CRect(Coordinate(std::floor(r.left)), Coordinate(std::floor(r.top)), Coordinate(std::ceil(r.right)),
                 Coordinate(std::ceil(r.bottom)));
}

// Font families as keys: lower case, without blanks.
std::string FamilyKey(const std::wstring& name)
{
    // "DejaVu Sans" and "DejaVuSans" both give "dejavusans". Characters beyond ASCII become '?',
    // so names that differ just in those share a key. The PDF's name and the installed names must
    // pass through this same function to meet.
    std::string key;
    for (wchar_t c : name)
        if (c != L' ' && c != L'-' && c != L'_')
            key += c < 0x80 ? static_cast<char>(std::tolower(static_cast<int>(c))) : '?';
    return key;
}

// Called by Windows for the fonts it lists; lParam carries the map to fill. A family comes up
// repeatedly, once per style or character set, and emplace keeps the first entry.
int CALLBACK CollectFamily(const LOGFONTW* pFont, const TEXTMETRICW*, DWORD, LPARAM lParam)
{
    reinterpret_cast<std::map<std::string, CString>*>(lParam)->emplace(FamilyKey(pFont->lfFaceName),
                                                                       CString(pFont->lfFaceName));
    // A non-zero answer keeps the enumeration going; 0 would stop it after the first font.
    return 1;
}

// The installed family a PDF font names ("DejaVuSans-Bold", "ArialMT",
// "TimesNewRomanPS-ItalicMT", "Arial,Bold"): its name before the style,
// without the maker's suffixes; empty when no family of that name is here.
CString InstalledFamily(const std::string& pdfName)
{
    // Built on the first call and kept for the life of the program, since listing the fonts is
    // slow; fonts installed later are not seen until a restart. Without a device context the map
    // stays empty, and text then goes the way of fonts that are not installed.
    static const std::map<std::string, CString> families = [] {
        std::map<std::string, CString> found;
        LOGFONTW wanted {};
        // The default character set with an empty face name asks for the families of all character
        // sets.
        wanted.lfCharSet = DEFAULT_CHARSET;
        if (HDC hdc = CreateCompatibleDC(nullptr)) {
            EnumFontFamiliesExW(hdc, &wanted, &CollectFamily, reinterpret_cast<LPARAM>(&found), 0);
            DeleteDC(hdc);
        }
        return found;
    }();
    // With neither '-' nor ',' in the name, find_first_of gives npos and substr takes the whole
    // name. "TimesNewRomanPS-ItalicMT" becomes "TimesNewRomanPS", then loses "PS", and its key
    // "timesnewroman" finds "Times New Roman".
    std::string base = pdfName.substr(0, pdfName.find_first_of("-,"));
    // The longest suffix must come first, as one suffix at most is removed: with "MT" ahead,
    // "TimesNewRomanPSMT" would stop at "TimesNewRomanPS" and find no family. A name that consists
    // of the suffix alone is kept.
    for (const char* suffix : { "PSMT", "MT", "PS" })
        if (base.size() > std::strlen(suffix) && base.ends_with(suffix)) {
            base.resize(base.size() - std::strlen(suffix));
            break;
        }
    const auto found = families.find(FamilyKey(std::wstring(base.begin(), base.end())));
    return found != families.end() ? found->second : CString();
}

CString FromUtf8(const std::string& text)
{
    if (text.empty())
        return CString();
    // The Windows call takes its length as an int, so the byte count is capped before the cast.
    const int length = static_cast<int>(std::min<size_t>(text.size(), 0x3FFFFFFF));
    // The first call just counts the UTF-16 units and the second writes them. As the length is
    // passed explicitly no terminating null is written, which is why ReleaseBuffer is told the
    // length.
    const int wide = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    CString out;
    if (wide > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.GetBuffer(wide), wide);
        out.ReleaseBuffer(wide);
    }
    return out;
}

// The library's pixels in a bitmap of the program (24 bits, or 32 with
// alpha); null when it cannot be made.
Kernel::CPtr<QuarnGDI::CLtBitmap> ToLtBitmap(const QuarnPdfImport::CBitmap& bitmap)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> pBitmap(new QuarnGDI::CLtBitmap);
    if (bitmap.width <= 0 || bitmap.height <= 0
        || !pBitmap->Create(bitmap.width, bitmap.height, bitmap.hasAlpha ? 32 : 24, Kernel::ColourOrder_BGR,
                            Kernel::Origin_TopDown))
        return Kernel::CPtr<QuarnGDI::CLtBitmap>();
    for (int y = 0; y < bitmap.height; ++y) {
        // The address is fetched anew for the row, so nothing here depends on how rows are padded
        // or in which direction they lie in memory.
        BYTE* pRow = pBitmap->GetBits(::CPoint(0, y));
        for (int x = 0; x < bitmap.width; ++x) {
            const std::uint32_t p = bitmap.Pixel(x, y);
            BYTE* q = pRow + x * (bitmap.hasAlpha ? 4 : 3);
            // The lowest byte of the packed pixel goes first, which in the bitmap's BGR order is
            // blue: 0x80FF4020 is stored as 20 40 FF 80, the last byte being alpha and written in
            // 32-bit bitmaps only.
            q[0] = BYTE(p);
            q[1] = BYTE(p >> 8);
            q[2] = BYTE(p >> 16);
            if (bitmap.hasAlpha)
                q[3] = BYTE(p >> 24);
        }
    }
    return pBitmap;
}

bool Recognise(LPCTSTR lpszPathName)
{
    return PdfImporter::IsPdfFile(lpszPathName);
}

// The document's PDF open: open (failure: the message, no document), import
// under a progress display, then the report of what was not understood.
BOOL OpenPdf(CVectrineDoc& doc, LPCTSTR lpszPathName)
{
    PdfImporter importer;
    if (!importer.OpenFile(lpszPathName)) {
        importer.ReportOpenFailure();
        return FALSE;
    }
    // The range given here is a placeholder; Import sets the real one as soon as it knows the page
    // count.
    std::unique_ptr<QCProgress> pProgress = GetDocumentHost().MakeProgress(IDS_IMPORTING_PDF, 0, 1, 1);
    // Once the PDF is open the answer is TRUE whatever Import returns: pages brought in before a
    // failure stay in the document, and the report is shown just for an import that ran to its
    // end.
    if (importer.Import(&doc, pProgress.get()))
        importer.ReportErrors();
    return TRUE;
}

// Has static storage because its address is handed to SetPdfFileOpener and must stay valid
// afterwards. It stands before s_installed, whose initialiser uses it.
const ImportedFileOpener kPdfOpener { &Recognise, &OpenPdf };

// The program's library installs the opener as it loads.
const bool s_installed = (SetPdfFileOpener(&kPdfOpener), true);

} // namespace

// ---------------------------------------------------------------------------

void PdfImportErrorHandler::Reset(const CString& fileName)
{
    // Clears the counts of an earlier file. Page numbers are zero-based, and -1 means that no page
    // is being imported.
    m_fileName = fileName;
    m_firstErrorPage = -1;
    m_errorCount = 0;
    m_errorPageCount = 0;
    m_newerVersion = 0;
    m_currentPage = -1;
    m_pageCounted = false;
}

void PdfImportErrorHandler::SetPage(int page)
{
    // Setting the same page again keeps the flag, so a page with several errors still counts once
    // in m_errorPageCount.
    if (page != m_currentPage) {
        m_currentPage = page;
        m_pageCounted = false;
    }
}

// Errors raised while no page is set, as during opening, raise the total but not the page count,
// and leave the first error page open for a later one. Two errors on page 2 and one on page 5 give
// a total of 3, a page count of 2 and a first page of 2.
void PdfImportErrorHandler::OnError(int type)
{
    ++m_errorCount;
    if (m_firstErrorPage == -1)
        m_firstErrorPage = m_currentPage;
    if (!m_pageCounted && m_currentPage >= 0) {
        ++m_errorPageCount;
        m_pageCounted = true;
    }
    if (type == QuarnPdfImport::ErrorNewerVersion || type == QuarnPdfImport::ErrorUnknownOperator)
        m_newerVersion = 1;
    OnErrorDefault(type);
}

// ---------------------------------------------------------------------------

PdfImporter::PdfImporter()
    : m_pPdf(std::make_unique<CPdfDocument>())
    , m_pErrors(std::make_unique<PdfImportErrorHandler>())
{
    // The library gets a plain pointer; the importer owns the handler, which has to outlive the
    // library's use of it.
    m_pPdf->SetErrorHandler(m_pErrors.get());
}

PdfImporter::~PdfImporter() = default;

bool PdfImporter::IsPdfFile(LPCTSTR lpszPathName)
{
    const std::string path = NativePath(lpszPathName);
    return !path.empty() && CPdfDocument::IsPdfFile(path.c_str());
}

bool PdfImporter::OpenFile(LPCTSTR lpszPathName)
{
    // Reset comes before the attempt to open, so that errors met while opening are counted and
    // GetOpenFailureText can name the file even when opening fails.
    m_pErrors->Reset(lpszPathName != nullptr ? CString(lpszPathName) : CString());
    const std::string path = NativePath(lpszPathName);
    return !path.empty() && m_pPdf->OpenFile(path.c_str());
}

int PdfImporter::GetPageCount() const
{
    return m_pPdf->IsOpen() ? m_pPdf->GetPageCount() : 0;
}

// Needs just OpenFile, no document. Answers a new resource for the caller, or null when no PDF is
// open or the bitmap cannot be made.
QuarnGDI::BitmapResource* PdfImporter::GetThumbnail(int size)
{
    if (!m_pPdf->IsOpen())
        return nullptr;
    const Kernel::CPtr<QuarnGDI::CLtBitmap> pBitmap = ToLtBitmap(m_pPdf->GetThumbnail(size, 0));
    return pBitmap.Get() != nullptr ? new QuarnGDI::BitmapResource(pBitmap.Get()) : nullptr;
}

// Runs the steps in the order they depend on: page size, page count, contents. Returns false with
// nothing done when there is no document or no open PDF, and false after an exception, with the
// finished pages left in place.
bool PdfImporter::Import(CVectrineDoc* pDoc, QCProgress* pProgress)
{
    if (pDoc == nullptr || !m_pPdf->IsOpen())
        return false;
    m_pDoc = pDoc;
    const int pages = GetPageCount();
    if (pProgress) {
        // One step for the page size, four for making the pages and a hundred for the contents of
        // a page: three pages give a range of 305.
        pProgress->SetRange(0, pages * 100 + 5, 1);
        pProgress->Restart();
    }
    bool done = true;
    try {
        SetupPageSize();
        if (pProgress)
            pProgress->Advance(1);
        const int count = CreatePages();
        if (pProgress)
            pProgress->Advance(4);
        for (int i = 0; i < count; ++i) {
            ImportPage(i);
            if (pProgress)
                pProgress->Advance(100);
        }
    } catch (...) {
        done = false;
    }
    // An exception leaves ImportPage before its own clean-up, so the spread and the error page are
    // reset here as well.
    m_pSpread = nullptr;
    m_pErrors->SetPage(-1);
    if (pProgress)
        pProgress->Complete();
    // The document is borrowed for the length of the import; AddText checks this pointer before it
    // uses the document's story root.
    m_pDoc = nullptr;
    return done;
}

CString PdfImporter::GetErrorReport() const
{
    CString text;
    const PdfImportErrorHandler& e = *m_pErrors;
    if (e.GetErrorCount() == 0)
        return text;
    const CString path = VnDisplayPath(e.GetFileName().GetString()).c_str();
    // A lone error that points to a newer PDF version gets its own message; in other cases the
    // text gives the counts, with the zero-based first page raised by one for the reader.
    if (e.GetErrorCount() == 1 && e.IsNewerVersion())
        text.FormatMessage(IDS_PDF_NEWER_VERSION, path.GetString());
    else
        text.FormatMessage(IDS_PDF_IMPORT_ERRORS, path.GetString(), e.GetErrorCount(), e.GetErrorPageCount(),
                           e.GetFirstErrorPage() + 1);
    return text;
}

bool PdfImporter::ReportErrors()
{
    const CString text = GetErrorReport();
    if (!text.IsEmpty())
        AfxMessageBox(text, MB_ICONEXCLAMATION);
    return true;
}

CString PdfImporter::GetOpenFailureText() const
{
    CString text;
    text.FormatMessage(IDS_PDF_OPEN_FAILED, VnDisplayPath(m_pErrors->GetFileName().GetString()).c_str());
    return text;
}

void PdfImporter::ReportOpenFailure()
{
    AfxMessageBox(GetOpenFailureText(), MB_ICONEXCLAMATION);
}

// One sheet size serves the whole document, so the largest width and the largest height are taken
// separately: a 595 by 842 page and an 842 by 595 page together give an 842 by 842 sheet.
void PdfImporter::SetupPageSize()
{
    double width = 0, height = 0;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPageInfo info;
        if (m_pPdf->GetPageInfo(i, info)) {
            // PDF sizes are in points and the document counts thousandths of a point, so 595
            // points become 595,000 units. Rounding up keeps the page's last fraction on the
            // sheet.
            width = std::max(width, std::ceil(info.Width() * 1000));
            height = std::max(height, std::ceil(info.Height() * 1000));
        }
    }
    // With no readable page size the document keeps the one it has.
    if (width <= 0 || height <= 0)
        return;
    // The limit is applied while the values are still doubles, because casting a double too large
    // for an int is undefined.
    const double limit = static_cast<double>(ImportCoordinateLimit);
    const int w = static_cast<int>(std::min(width, limit)), h = static_cast<int>(std::min(height, limit));
    // A standard page of the user's list where there is one (A4, Letter ...),
    // else a custom page of the largest sizes.
    CPageSizes sizes;
    sizes.Load();
    if (!MatchStandardPageSize(w, h, sizes))
        SetPageSize(QCPaperSize(QCPaperSize::DMPAPER_USER_CODE, CSize(w, h)));
}

// Sets the matching list entry's own measures, not the file's, and returns true; false changes
// nothing and leaves the custom size to SetupPageSize.
bool PdfImporter::MatchStandardPageSize(int width, int height, const CPageSizes& sizes)
{
    const int found = sizes.FindBySize(width, height);
    if (found < 0)
        return false;
    // The list keeps sizes portrait.
    CSize size = sizes[found].GetSize();
    // Swaps the sides when page and entry differ in orientation: an 842 by 595 page matched to a
    // 595 by 842 entry gets 842 by 595. A square page counts as portrait.
    if ((height < width) != (size.cy < size.cx))
        std::swap(size.cx, size.cy);
    // The printing system's paper of that size, when it is one.
    QCPaperSizes papers;
    papers.LoadDefaults();
    SetPageSize(papers.Create(size.cx, size.cy));
    return true;
}

// Replaces the whole document model, so it must run before CreatePages and before ImportPage asks
// the model for spreads. The margins are zero because a PDF page places its contents from the
// sheet's edge.
void PdfImporter::SetPageSize(const QCPaperSize& paper)
{
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(paper);
    model.SetMargins(CRect(0, 0, 0, 0));
    m_pDoc->SetDocModel(model);
    m_pDoc->UpdateAllViews(nullptr, 1, nullptr);
}

// Trims surplus pages from the end or appends missing ones: a new document of one page and a PDF
// of four leads to InsertPages(1, 3). A PDF without pages removes nothing.
int PdfImporter::CreatePages()
{
    const int wanted = GetPageCount();
    if (m_pDoc->GetPageCount() > wanted && wanted > 0) {
        CPageTransfer removed;
        m_pDoc->RemovePages(removed, wanted, m_pDoc->GetPageCount() - wanted);
    }
    if (m_pDoc->GetPageCount() < wanted)
        m_pDoc->InsertPages(m_pDoc->GetPageCount(), wanted - m_pDoc->GetPageCount());
    // If the document did not take the pages wanted, the lower number keeps Import from importing
    // into pages that do not exist.
    return std::min(wanted, m_pDoc->GetPageCount());
}

// Sets the error page, the spread and the page transform that the Visit methods rely on, then lets
// the library walk the page and call them. A page without a spread is passed over.
void PdfImporter::ImportPage(int index)
{
    m_pErrors->SetPage(index);
    const CVnDocModel& model = m_pDoc->GetDocModel();
    const int spreadIndex = model.GetSpreadIdForPageId(index);
    m_pSpread = m_pDoc->GetSpread(spreadIndex);
    if (m_pSpread != nullptr) {
        // A spread may hold several pages, so the page's place within it picks the rectangle whose
        // corner offsets the contents. Without this, facing pages would land on top of each other.
        const int inSpread = index - model.GetFirstPageIdForSpreadId(spreadIndex);
        const CRect page = inSpread >= 0 && inSpread < m_pSpread->GetPageCount() ? m_pSpread->GetPageRect(inSpread)
                                                                                 : CRect(0, 0, 0, 0);
        // Scales points to thousandths and moves to the page's top-left corner. Both scales are
        // positive, so y is not flipped here.
        m_pageTransform = CMatrix { 1000, 0, 0, 1000, double(page.left), double(page.top) };
        m_pPdf->VisitPageContents(index, *this);
    }
    m_pSpread = nullptr;
    m_pErrors->SetPage(-1);
}

CMatrix PdfImporter::ToDocument(const CMatrix& transform) const
{
    // The order matters: the object's own transform applies first, then the page's scale and
    // offset.
    return transform.Then(m_pageTransform);
}

void PdfImporter::VisitPath(int, const CGraphicsState& state, const CPath& path, const CMatrix& transform,
                            int paintMode, bool)
{
    const CMatrix m = ToDocument(transform);
    QuarnPdfImport::CRect r;
    // A path that is just filled and maps to an upright rectangle becomes a rectangle object, or a
    // line when thin. With a stroke it takes the general way below, since AddRectangle and
    // RectToLine pass on the fill alone.
    if (paintMode == PaintFill && path.GetRect(m, r)) {
        const CRect rect = ToRect(r);
        if (IsLineLikeRect(rect, state))
            RectToLine(rect, state);
        else
            AddRectangle(rect, state);
        return;
    }
    Q2DPolyCurve curves = ToCurves(path, m);
    if (curves.IsEmpty())
        return;
    // Line widths are in the path's user space: the transform's mean scale.
    const double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    // The style goes on before AddObject, because that step measures the object against the clips
    // and may enclose it in a porthole. The mean scale of a transform that stretches by 2 and 8 is
    // the root of 16, so lines become 4 times as wide.
    CBaseDo* pObject = new CPolyCurveDo(curves);
    ApplyStyle(pObject, state, paintMode, scale);
    AddObject(pObject, state);
}

// Programs often draw rules and table borders as thin filled rectangles; one side of at most 4000
// units, four points, is enough to count. Translucent ones stay rectangles, as AddLine sets no
// transparency.
bool PdfImporter::IsLineLikeRect(const CRect& rect, const CGraphicsState& state) const
{
    return state.fillOpacity >= 1.0 && (rect.Width() <= 4000 || rect.Height() <= 4000);
}

// Runs the line along the middle of the longer side with the shorter side as its width: a
// rectangle from (0, 100) to (50000, 1100) becomes a line at y 600, 1000 wide. Equal sides give a
// vertical line.
void PdfImporter::RectToLine(const CRect& rect, const CGraphicsState& state)
{
    if (rect.Width() > rect.Height()) {
        const LONG y = rect.top + rect.Height() / 2;
        AddLine(POINT { rect.left, y }, POINT { rect.right, y }, rect.Height(), state);
    } else {
        const LONG x = rect.left + rect.Width() / 2;
        AddLine(POINT { x, rect.top }, POINT { x, rect.bottom }, rect.Width(), state);
    }
}

void PdfImporter::AddLine(const POINT& from, const POINT& to, double width, const CGraphicsState& state)
{
    Q2DCurve curve;
    curve.StartCurve(from);
    curve.AddLine(to);
    auto* pObject = new CPolyCurveDo(curve);
    pObject->SetFill(QuarnGDI::CFillNone(), false, false);
    // The line stands for a filled shape, so it takes the fill colour and not the stroke colour.
    pObject->SetLineFill(SolidFill(state.fill));
    pObject->SetLineStyle(QuarnGDI::CLineStyleSolid(width), QuarnGDI::CLineStyle::MaskAll);
    AddObject(pObject, state);
}

void PdfImporter::AddRectangle(const CRect& rect, const CGraphicsState& state)
{
    auto* pObject = new CQsGroup1Do(0);
    pObject->SetBounds(rect);
    ApplyStyle(pObject, state, PaintFill, 1);
    AddObject(pObject, state);
}

// paintMode is a set of bits. The part that is not painted is set to none explicitly, so that no
// default fill or outline of the new object shows. lineScale turns the stroke width of user space
// into document units and matters just when stroking.
void PdfImporter::ApplyStyle(CBaseDo* pObject, const CGraphicsState& state, int paintMode, double lineScale)
{
    if (paintMode & PaintFill) {
        pObject->SetFill(SolidFill(state.fill), false, false);
        // The object has one transparency for fill and line, so the fill's opacity decides when
        // there is a fill, and the stroke's when there is none. An opacity of 0.5 gives 128 of
        // 255.
        if (state.fillOpacity < 1.0)
            pObject->SetTransparency(
                QuarnGDI::CTransparencyFlat(static_cast<int>(std::lround(std::clamp(state.fillOpacity, 0.0, 1.0) * 255))));
    } else {
        pObject->SetFill(QuarnGDI::CFillNone(), false, false);
    }
    if (paintMode & PaintStroke) {
        pObject->SetLineFill(SolidFill(state.stroke));
        double width = state.lineStyle.width * lineScale;
        // A zero width is the thinnest line the device draws: half a point here.
        if (!(width > 0) || !std::isfinite(width))
            width = 500.0;
        // Applied after the test for zero and NaN, so the width passed on is positive and within
        // the limit.
        width = std::min(width, static_cast<double>(ImportCoordinateLimit));
        pObject->SetLineStyle(QuarnGDI::CLineStyleSolid(width), QuarnGDI::CLineStyle::MaskAll);
        if (!(paintMode & PaintFill) && state.strokeOpacity < 1.0)
            pObject->SetTransparency(QuarnGDI::CTransparencyFlat(
                static_cast<int>(std::lround(std::clamp(state.strokeOpacity, 0.0, 1.0) * 255))));
    } else {
        pObject->SetLineStyle(QuarnGDI::CLineStyleNone(), QuarnGDI::CLineStyle::MaskAll);
    }
}

// Takes over the object: callers do not touch a raw pointer again after this call. Clipping
// answers the object itself, a porthole around it, or null when nothing of it shows.
void PdfImporter::AddObject(CBaseDo* pObject, const CGraphicsState& state)
{
    // Held while it is clipped: what nothing takes goes with these.
    const CBaseDoPtr object(pObject);
    const CBaseDoPtr placed(ApplyClipping(pObject, state));
    if (placed && m_pSpread != nullptr)
        m_pSpread->AddObject(placed.Get());
}

// The result is null for an invisible object, the object itself when the clips cut nothing off,
// else a new porthole holding it. An empty clip list shows nothing, so the graphics state has to
// carry at least one clip for an object to be placed.
CBaseDo* PdfImporter::ApplyClipping(CBaseDo* pObject, const CGraphicsState& state)
{
    if (state.clipPaths.empty())
        return nullptr;
    // The clips' common box, and those that are no rectangles.
    CRect box;
    // Points into state.clipPaths, which stays unchanged during this call.
    std::vector<const CClipPath*> curved;
    bool first = true;
    for (const CClipPath& clip : state.clipPaths) {
        const CMatrix m = ToDocument(clip.transform);
        QuarnPdfImport::CRect r;
        const bool rect = clip.path.GetRect(m, r);
        if (!rect)
            r = clip.path.Bounds(m);
        if (!rect && !clip.path.IsEmpty())
            curved.push_back(&clip);
        // A clip with an empty path lets nothing through, so its box is empty and the object is
        // dropped below.
        const CRect b = clip.path.IsEmpty() ? CRect(0, 0, 0, 0) : ToRect(r);
        if (first)
            box = b;
        else if (!box.IntersectRect(box, b))
            box.SetRectEmpty();
        first = false;
        if (box.IsRectEmpty())
            return nullptr;
    }
    // The bounds widened by a unit on the right and bottom (not past the
    // coordinates' end: an object may reach it).
    CRect bounds = pObject->GetBoundsRect(2);
    // A level line may have bounds of no height, and IntersectRect finds nothing in an empty
    // rectangle; the extra unit makes it 1 high. The containment test further down takes the unit
    // off again.
    bounds.right += bounds.right < std::numeric_limits<LONG>::max() ? 1 : 0;
    bounds.bottom += bounds.bottom < std::numeric_limits<LONG>::max() ? 1 : 0;
    CRect seen;
    // Dropped when no more than one unit by one unit is left in view; a thin line stays, as it is
    // long in one direction.
    if (!seen.IntersectRect(box, bounds) || (seen.Width() <= 1 && seen.Height() <= 1))
        return nullptr;
    // The common case, an object wholly inside rectangular clips, goes into the spread without a
    // porthole.
    if (curved.empty() && box.left <= bounds.left && box.top <= bounds.top && box.right >= bounds.right - 1
        && box.bottom >= bounds.bottom - 1)
        return pObject;

    // Cropped by the clip: a porthole whose first child is the clip's shape.
    // One curved clip within the others' box keeps its curves; several, or
    // one the box cuts, are intersected as polygons.
    Q2DPolyCurve shape;
    if (curved.empty()) {
        auto* pCurve = new Q2DCurve;
        pCurve->AddRect(box);
        shape.Add(pCurve);
    } else {
        shape = ToCurves(curved.front()->path, ToDocument(curved.front()->transform));
        const CRect curvedBox = shape.GetBBox();
        // True when the rectangular clips, or the box of another curved clip, reach inside the
        // first curved clip's box, so that its curves alone would show too much.
        const bool boxCuts = !(box.left <= curvedBox.left && box.top <= curvedBox.top && box.right >= curvedBox.right
                               && box.bottom >= curvedBox.bottom);
        if (curved.size() > 1 || boxCuts) {
            auto rings = [this](const CClipPath& clip) {
                Q2DPolyPolygon out;
                ToCurves(clip.path, ToDocument(clip.transform)).ExpandAdaptive(out, kClipTolerance);
                return out;
            };
            Q2DPolyPolygon area = rings(*curved.front());
            // Intersects the clips one after another and stops once nothing is left. If the
            // polygon clipper fails, the object is left out and not shown uncropped.
            for (size_t i = 1; i < curved.size() && !area.IsEmpty(); ++i) {
                Q2DPolyPolygon next;
                if (!Q2DShapeMan::GpcPolygonClip(area, rings(*curved[i]), next, Q2DShapeMan::ClipIntersection))
                    return nullptr;
                area = next;
            }
            // The box joins the intersection as a polygon of four corners. When it does not cut
            // the first curve, this step would change nothing.
            if (boxCuts && !area.IsEmpty()) {
                Q2DArrayPoint corners;
                for (const POINT& p : { POINT { box.left, box.top }, POINT { box.right, box.top },
                                        POINT { box.right, box.bottom }, POINT { box.left, box.bottom } })
                    corners.Add(p);
                Q2DPolyPolygon next;
                if (!Q2DShapeMan::GpcPolygonClip(area, Q2DPolyPolygon(corners), next, Q2DShapeMan::ClipIntersection))
                    return nullptr;
                area = next;
            }
            const CRect areaBox = area.IsEmpty() ? CRect() : area.GetBBox();
            // Tested again with the real area: the first test knew just the clips' boxes, and a
            // round clip's box can touch an object in a corner that the circle itself does not
            // reach.
            if (area.IsEmpty() || !seen.IntersectRect(areaBox, bounds) || (seen.Width() <= 1 && seen.Height() <= 1))
                return nullptr;
            shape.DeleteAll();
            shape.AddCurves(area, TRUE);
        }
    }
    // A clip path bounds an area even where the file leaves a subpath open, so its curves are
    // closed before they serve as the mask.
    for (int i = 0; i < shape.GetSize(); ++i)
        shape[i]->SetIsClosed(TRUE);
    CBaseDoPtr mask(new CPolyCurveDo(shape));
    // The mask gives the shape alone; with a fill or line it would be painted as well.
    mask->SetFill(QuarnGDI::CFillNone(), false, false);
    mask->SetLineStyle(QuarnGDI::CLineStyleNone(), QuarnGDI::CLineStyle::MaskAll);
    auto* pPorthole = new CPortholeDo;
    pPorthole->SetMaskAtBack(true);
    pPorthole->SetPortholeKind(CPortholeDo::KindCropped);
    // The mask has to be child 0 to match SetMaskAtBack; the object follows as child 1.
    pPorthole->InsertAt(mask, 0);
    pPorthole->InsertAt(CBaseDoPtr(pObject), 1);
    return pPorthole;
}

// Tries editable text first, outlines next, and text in the default face last; if that fails too,
// the error is counted for the report. AddText places nothing when it returns false, so the next
// attempt cannot draw the words twice.
void PdfImporter::VisitText(int, const CGraphicsState& state, const CTextColumn& column, const CMatrix& transform)
{
    // Text in a font of the same name here stays text; other fonts, and
    // glyphs whose characters say nothing, keep their look as outlines.
    if (column.charactersKnown) {
        const CString family = InstalledFamily(column.fontName);
        if (!family.IsEmpty() && AddText(family, state, column, transform))
            return;
    }
    if (!column.outline.IsEmpty()) {
        AddOutlines(state, column);
        return;
    }
    // No outlines to be had (Type 3 glyphs): the words in the default face.
    if (!column.charactersKnown || !AddText(CString(), state, column, transform))
        m_pErrors->OnError(QuarnPdfImport::ErrorUnsupported);
}

void PdfImporter::AddOutlines(const CGraphicsState& state, const CTextColumn& column)
{
    // The outline comes with a transform of its own, separate from the text transform that AddText
    // uses.
    const CMatrix m = ToDocument(column.outlineTransform);
    Q2DPolyCurve curves = ToCurves(column.outline, m);
    if (curves.IsEmpty())
        return;
    // Text that neither fills nor strokes gives mode 0, and ApplyStyle then sets no fill and no
    // line.
    const int mode = (state.TextFills() ? PaintFill : 0) | (state.TextStrokes() ? PaintStroke : 0);
    CBaseDo* pObject = new CPolyCurveDo(curves);
    ApplyStyle(pObject, state, mode, std::sqrt(std::fabs(m.a * m.d - m.b * m.c)));
    AddObject(pObject, state);
}

// Builds an artistic text object from a column. True means done, also for blanks that need no
// object; false means nothing was placed and the caller should try another way. An empty face
// leaves the story's default face.
bool PdfImporter::AddText(const CString& face, const CGraphicsState& state, const CTextColumn& column,
                          const CMatrix& transform)
{
    // The size test is written as a negation so that NaN fails it too.
    if (m_pDoc == nullptr || column.origins.empty() || !(column.size > 0) || !std::isfinite(column.size))
        return false;
    CString text = FromUtf8(column.text);
    // Control characters (a writer's tab for its space glyph) show as spaces.
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < 0x20)
            text.SetAt(i, L' ');
    // Blanks alone show nothing.
    if (CString(text).Trim().IsEmpty())
        return true;

    // The object's own space: document units, y down, the baseline's start
    // at the origin, one unit a thousandth of text space. Upright text (or
    // text only turned) is sized and placed in the document's units; any
    // other mapping is the object's transform.
    const QuarnPdfImport::CPoint start = column.origins.front();
    // Text space has y upwards, so the negative scale flips it. With a plain transform of one
    // point per text unit, m comes out as scale 1, and a size of 12 gives 12,000 units.
    const CMatrix local { 0.001, 0, 0, -0.001, start.x, start.y };
    const CMatrix m = local.Then(ToDocument(transform));
    const double det = m.a * m.d - m.b * m.c;
    const double scale = std::sqrt(std::fabs(det));
    // True for a turn with an even scale and no mirroring: the axes then have equal lengths and a
    // right angle between them. The tolerance is relative to the scale, so it works for tiny and
    // huge text alike.
    const bool conformal = det > 0 && std::fabs(m.a - m.d) <= 1e-6 * scale && std::fabs(m.b + m.c) <= 1e-6 * scale;
    // For such text the scale goes into the font size: at scale 2 a 12-point font is made as
    // 24,000 units. Otherwise the size stays unscaled and the whole matrix is applied at the end,
    // so the scale is not counted twice.
    const double sized = conformal ? scale : 1.0;
    const double size = column.size * 1000 * sized;
    if (!(scale > 0) || !std::isfinite(scale) || !(size >= 1) || size > ImportCoordinateLimit / 4.0)
        return false;

    Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
    if (!face.IsEmpty())
        delta->SetFace(face);
    delta->SetInt(Story::GlyphIntSize, static_cast<int>(std::lround(size)));
    delta->SetInt(Story::GlyphIntWeight, column.bold ? 700 : 400);
    delta->SetInt(Story::GlyphIntItalic, column.italic ? 1 : 0);
    // The colour belongs to the glyphs, not to the object's fill, as with text typed in the
    // program.
    if (state.TextFills())
        delta->SetColorAtt(new CTextFillAtt(SolidFill(state.fill)));

    Kernel::CPtr<CArtTextDo> object(new CArtTextDo);
    object->SetDocumentRoot(&m_pDoc->GetStoryRoot());
    CTextAtt* pFrame = object->GetTextAtt();
    Story::CStory* pStory = pFrame != nullptr ? pFrame->GetStory() : nullptr;
    if (pStory == nullptr)
        return false;
    // Changes both the glyphs present and the story's defaults. It runs once before SetText, when
    // the defaults are what counts for the words to come, and again with the letter spacing once
    // the words are there.
    auto applyEverywhere = [pStory](const Story::CGlyphAttsDelta& change) {
        pStory->ApplyGlyphDelta(0, pStory->GetClientGlyphCount() + 1, change);
        Kernel::CPtr<Story::CGlyphAtts> defaults(change.Apply(pStory->GetDefaultGlyphAtts()));
        pStory->SetDefaultGlyphAtts(defaults);
    };
    applyEverywhere(*delta);
    object->SetText(text);

    // The file's pen positions: what they add to the face's own advances,
    // shared out between the characters as letter spacing.
    const Story::CGlyphAtts& atts = pStory->GetGlyphAtts(0);
    // The decoded text and the pen positions may differ in number, for instance where one glyph
    // stands for several characters, so just the part they share is measured.
    const int count = std::min(text.GetLength(), static_cast<int>(column.origins.size()));
    if (count >= 2) {
        const double width = atts.GetFloat(Story::GlyphFloatWidth) > 0 ? atts.GetFloat(Story::GlyphFloatWidth) : 1.0;
        // The last character's advance is left out, because the pen positions say where characters
        // start, not where the last one ends.
        double natural = 0;
        for (int i = 0; i + 1 < count; ++i)
            natural += Story::CFontMetrics::GetGlyph(atts, text[i]).Advance() * width;
        const double wanted = (column.origins[static_cast<size_t>(count - 1)].x - start.x) * 1000 * sized;
        // Three characters of size 12,000 with advances of 6000 cover 12,000 from first to last
        // start; if the file wants 12,600, each of the two gaps gets 300, a letter spacing of
        // 0.025 of the size. The last character then starts where the file has it, while those
        // between may be slightly off.
        const double spacing = (wanted - natural) / (count - 1);
        // Differences below a ten-thousandth of the size are rounding and would just clutter the
        // text with an attribute.
        if (std::isfinite(spacing) && std::fabs(spacing / size) > 1e-4) {
            Kernel::CPtr<Story::CGlyphAttsDelta> spaced(new Story::CGlyphAttsDelta);
            spaced->SetFloat(Story::GlyphFloatLetterSpace, std::clamp(spacing / size, -1.0, 10.0));
            applyEverywhere(*spaced);
        }
    }

    // Filled words take no fill of the object; outlined ones its line.
    if (!state.TextFills())
        object->SetFill(QuarnGDI::CFillNone(), true, false);
    if (state.TextStrokes()) {
        const CMatrix user = ToDocument(column.outlineTransform);
        const double userScale = std::sqrt(std::fabs(user.a * user.d - user.b * user.c));
        double width = state.lineStyle.width * userScale / sized;
        if (!(width > 0) || !std::isfinite(width))
            width = 500.0;
        object->SetLineFill(SolidFill(state.stroke));
        object->SetLineStyle(QuarnGDI::CLineStyleSolid(std::min(width, static_cast<double>(ImportCoordinateLimit))),
                             QuarnGDI::CLineStyle::MaskAll);
    } else {
        object->SetLineStyle(QuarnGDI::CLineStyleNone(), QuarnGDI::CLineStyle::MaskAll);
    }
    const double opacity = state.TextFills() ? state.fillOpacity : state.strokeOpacity;
    if (opacity < 1.0)
        object->SetTransparency(
            QuarnGDI::CTransparencyFlat(static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255))));
    // Follows the last change of text and style and comes before the object is moved and measured.
    object->InvalidateAll();

    if (conformal) {
        // Placed at its baseline's start, then turned about it (anticlockwise
        // as seen, y growing down the page).
        const LONG x = Coordinate(m.e), y = Coordinate(m.f);
        object->MoveOriginTo(x, y);
        // m.b is positive when the baseline runs down the page, hence the minus sign for an
        // anticlockwise angle.
        const double radians = std::atan2(-m.b, m.a);
        // Hundredths of a degree brought into 0 to 35999: a quarter turn is 9000, and the same
        // turn clockwise goes from -9000 to 27000. The remainder of a negative number is negative
        // in C++, so 36000 is added before the second one.
        const int angle = ((static_cast<int>(std::lround(radians * 18000 / std::numbers::pi)) % 36000) + 36000) % 36000;
        if (angle != 0) {
            const double c = std::cos(radians), s = std::sin(radians);
            // The offsets keep the point (x, y) where it is: put in, it comes out unchanged. For a
            // quarter turn, a point 10 units to its right lands 10 units above it.
            object->Transform(Q2DLtGeneral(c, s, x - c * x - s * y, -s, c, y + s * x - c * y));
            object->AddRotation(static_cast<unsigned short>(angle));
        }
    } else {
        if (!std::isfinite(m.e) || !std::isfinite(m.f) || std::fabs(m.e) > ImportCoordinateLimit
            || std::fabs(m.f) > ImportCoordinateLimit)
            return false;
        object->MoveOriginTo(0, 0);
        // Q2DLtGeneral takes the matrix row by row, x from a, c, e and y from b, d, f, unlike the
        // order in CMatrix. The object starts at the origin because m already holds the position.
        object->Transform(Q2DLtGeneral(m.a, m.c, m.e, m.b, m.d, m.f));
    }
    // Words stretched past the coordinates the document keeps are not placed.
    const CRect placed = object->GetBoundsRect(2);
    for (const LONG edge : { placed.left, placed.top, placed.right, placed.bottom })
        if (edge <= -ImportCoordinateLimit || edge >= ImportCoordinateLimit)
            return false;
    AddObject(object.Get(), state);
    return true;
}

// A shading has no outline of its own: it paints whatever the clips leave open. The method makes a
// closed shape large enough to cover that, fills it with the gradient, and leaves the exact cut to
// AddObject.
void PdfImporter::VisitGradient(int, const CGraphicsState& state, const QuarnPdfImport::CGradient& gradient,
                                 const CMatrix& transform)
{
    if (gradient.stops.empty() || state.clipPaths.empty())
        return;
    const CMatrix m = ToDocument(transform);
    const double det = m.a * m.d - m.b * m.c;
    // The transform is inverted below, which a matrix that flattens the plane does not allow.
    if (!(std::fabs(det) > 1e-12) || !std::isfinite(det))
        return;
    // The clips' box, in the shading's own space, bounds what is painted.
    CRect box;
    bool first = true;
    for (const CClipPath& clip : state.clipPaths) {
        // Curved clips count with their bounding box here; this can make the shape too large but
        // not too small.
        const CRect b = ToRect(clip.path.Bounds(ToDocument(clip.transform)));
        if (first)
            box = b;
        else if (!box.IntersectRect(box, b))
            return;
        first = false;
    }
    if (box.IsRectEmpty())
        return;
    const CMatrix inverse { m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det,
                            (m.b * m.e - m.a * m.f) / det };
    // The farthest distance from the gradient's start to a corner of the box. With the axis length
    // added it is also enough from the gradient's end, so the band below covers the box.
    double reach = 0;
    for (const auto& [x, y] : { std::pair { box.left, box.top }, { box.right, box.top }, { box.left, box.bottom },
                                { box.right, box.bottom } }) {
        double u = 0, v = 0;
        inverse.Apply(x, y, u, v);
        reach = std::max(reach, std::hypot(u - gradient.from.x, v - gradient.from.y));
    }
    const double axisLength = std::hypot(gradient.to.x - gradient.from.x, gradient.to.y - gradient.from.y);
    reach += axisLength;

    // Axial: the band across the axis between its ends, carried on past an
    // end that the shading extends; radial: the whole box.
    Q2DCurve area;
    // An axis from (0, 0) to (10, 0) with a reach of 50, extended at its end only, gives a band
    // from x 0 to 60 and y -50 to 50. An axis without length has no direction, so it falls back to
    // the box.
    if (!gradient.radial && axisLength > 0) {
        const double ux = (gradient.to.x - gradient.from.x) / axisLength,
                     uy = (gradient.to.y - gradient.from.y) / axisLength;
        const double back = gradient.extendStart ? reach : 0, on = gradient.extendEnd ? reach : 0;
        const QuarnPdfImport::CPoint a { gradient.from.x - ux * back, gradient.from.y - uy * back };
        const QuarnPdfImport::CPoint b { gradient.to.x + ux * on, gradient.to.y + uy * on };
        const QuarnPdfImport::CPoint corners[] = { { a.x - uy * reach, a.y + ux * reach },
                                                   { b.x - uy * reach, b.y + ux * reach },
                                                   { b.x + uy * reach, b.y - ux * reach },
                                                   { a.x + uy * reach, a.y - ux * reach } };
        // The corners are worked out in shading space and mapped one by one, so a slanting
        // transform slants the band's edges as well.
        area.StartCurve(Map(m, corners[0]));
        for (int i = 1; i < 4; ++i)
            area.AddLine(Map(m, corners[i]));
        area.AddClose();
    } else {
        area.AddRect(box);
    }
    area.SetIsClosed(TRUE);

    std::unique_ptr<QuarnGDI::CFillGradient> fill;
    if (gradient.radial)
        fill = std::make_unique<QuarnGDI::CFillRadial>();
    else
        fill = std::make_unique<QuarnGDI::CFillLinear>();
    // Clears the new fill's own stops, so that the file's are the ones that count.
    fill->Clear();
    // Radial stops from the first circle's radius out to the last's.
    const double innerShare = gradient.radial && gradient.radius > 0 ? gradient.inner / gradient.radius : 0;
    for (const auto& [at, colour] : gradient.stops) {
        // Positions run from 0 to 10000. With an inner radius of 2 and an outer one of 8 the share
        // is 0.25, so the stop at 0 lands on 2500 and the one at 0.5 on 6250.
        const double position = innerShare + (1 - innerShare) * std::clamp(at, 0.0, 1.0);
        fill->Add(QuarnGDI::CColourIntPair(*ToColour(colour), static_cast<int>(std::lround(position * 10000))));
    }
    POINT from = Map(m, gradient.from), to = Map(m, gradient.to);
    // Both ends can round to the same unit; moving one by a unit keeps a direction for the
    // gradient.
    if (from.x == to.x && from.y == to.y)
        to.x += 1;
    fill->SetControls(Q2DDblPoint(from.x, from.y), Q2DDblPoint(to.x, to.y));
    auto* pObject = new CPolyCurveDo(area);
    pObject->SetFill(*fill, false, false);
    pObject->SetLineStyle(QuarnGDI::CLineStyleNone(), QuarnGDI::CLineStyle::MaskAll);
    if (state.fillOpacity < 1.0)
        pObject->SetTransparency(
            QuarnGDI::CTransparencyFlat(static_cast<int>(std::lround(std::clamp(state.fillOpacity, 0.0, 1.0) * 255))));
    AddObject(pObject, state);
}

void PdfImporter::VisitImage(int, const CGraphicsState& state, const QuarnPdfImport::CBitmap& bitmap,
                             const QuarnPdfImport::CRect& rect, const CMatrix& transform)
{
    const CMatrix m = ToDocument(transform);
    // Upright pictures are placed at their size; turned, slanted or mirrored
    // ones upright at the lengths of their sides, then turned into place.
    const double eps = 1e-9 * (std::fabs(m.a) + std::fabs(m.d));
    // The positive scales matter as much as the missing slant: a mirrored picture has none either,
    // but SetBounds could not show the mirroring.
    const bool upright = std::fabs(m.b) <= eps && std::fabs(m.c) <= eps && m.a > 0 && m.d > 0;
    // The length of the picture's horizontal side after mapping, which stays right when the
    // picture is turned; the height is found the same way from the other axis.
    const double width = std::hypot(m.a, m.b) * std::fabs(rect.right - rect.left);
    const double height = std::hypot(m.c, m.d) * std::fabs(rect.bottom - rect.top);
    const double limit = static_cast<double>(ImportCoordinateLimit);
    // Comparisons with NaN are false, so damaged numbers end up as not placeable. The last test
    // rejects pictures squashed to almost no area although both sides are long.
    bool placeable = std::isfinite(m.e) && std::isfinite(m.f) && width >= 1 && height >= 1 && width <= limit
                     && height <= limit && std::fabs(m.a * m.d - m.b * m.c) >= 1;
    // A turned or slanted picture can reach past the limit even when its sides are within it, so
    // the four mapped corners are checked one by one.
    for (const auto& [u, v] : { std::pair { rect.left, rect.top }, { rect.right, rect.top }, { rect.left, rect.bottom },
                                { rect.right, rect.bottom } }) {
        double x = 0, y = 0;
        m.Apply(u, v, x, y);
        placeable = placeable && std::fabs(x) <= limit && std::fabs(y) <= limit;
    }
    if (!placeable || bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > QuarnGDI::CLtBitmap::MaxSide
        || bitmap.height > QuarnGDI::CLtBitmap::MaxSide) {
        // Counted as an error so that the report tells the user something was left out.
        m_pErrors->OnError(QuarnPdfImport::ErrorUnsupported);
        return;
    }
    Kernel::CPtr<QuarnGDI::CLtBitmap> pBitmap = ToLtBitmap(bitmap);
    if (pBitmap.Get() == nullptr) {
        m_pErrors->OnError(QuarnPdfImport::ErrorUnsupported);
        return;
    }
    auto* pObject = new CNewBitmapDo(new QuarnGDI::BitmapResource(pBitmap.Get()));
    if (upright) {
        QuarnPdfImport::CRect placed;
        m.Apply(rect.left, rect.top, placed.left, placed.top);
        m.Apply(rect.right, rect.bottom, placed.right, placed.bottom);
        // ToRect rounds outwards, so neighbouring strips of a picture cut into pieces meet without
        // a gap.
        pObject->SetBounds(ToRect(placed));
    } else {
        // The picture's rectangle (a unit square) upright as width by height,
        // then mapped as the file maps the square.
        const LONG w = static_cast<LONG>(std::lround(width)), h = static_cast<LONG>(std::lround(height));
        pObject->SetBounds(CRect(0, 0, w, h));
        // Leads from the object's units back to those of the picture's rectangle: for a unit
        // square placed 30,000 wide, sx is 1/30,000. Width and height are at least 1 here, so
        // there is no division by zero, and the signed differences keep a reversed rectangle
        // reversed.
        const double sx = (rect.right - rect.left) / w, sy = (rect.bottom - rect.top) / h;
        double ox = 0, oy = 0;
        m.Apply(rect.left, rect.top, ox, oy);
        // With the mapped top-left corner as offset, the object's point (w, 0) lands where the
        // file puts the top-right corner; the rounding of w and h is cancelled by sx and sy.
        pObject->Transform(Q2DLtGeneral(m.a * sx, m.c * sy, ox, m.b * sx, m.d * sy, oy));
    }
    if (!bitmap.hasAlpha && state.fillOpacity < 1.0)
        pObject->SetTransparency(
            QuarnGDI::CTransparencyFlat(static_cast<int>(std::lround(std::clamp(state.fillOpacity, 0.0, 1.0) * 255))));
    AddObject(pObject, state);
}
