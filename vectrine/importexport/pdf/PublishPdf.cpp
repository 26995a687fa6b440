/*
 * Drives the PDF library through one publication of a document. The library object is made in the
 * constructor, the file opened and described by BeginDocument, filled sheet by sheet by
 * PublishPages and closed by Shutdown, which the destructor also calls. The calls must come in
 * that order, and m_begun and m_failed guard it: pages are refused until a document has begun, and
 * the first error stops further sheets. Drawing goes through one render context over the same
 * library object, and the imposition decides which page lands where on which sheet.
 */
#include "importexport/pdf/PublishPdf.h"

#include "importexport/export/PublishPdfStatusDlg.h"

#include "model/document/PageHints.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/document/VnDocPrintInfo.h"
#include "model/file/SummaryInfo.h"
#include "model/host/AutosaveHold.h"

#include <QuarnGDI/contexts/PdfRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/TransformSession.h>
#include <QuarnUiGdi/ImpositionSinglePdf.h>
#include <QuarnUiGdi/PublishPDFSettings.h>

#include <vnpath.h>
#include <vntext.h>

#include <string>

namespace {

// The objects alone: no backdrop, guides or page hints.
constexpr DWORD kSheetObjectsOnly = 0x80;
// Render-context flag kept on while the page marks are drawn.
constexpr DWORD kSheetMarksFlag = 64;
// A note's size: 3 by 2 inches.
constexpr int kHintNoteWidth = 216000;
constexpr int kHintNoteHeight = 144000;

void ShowError(const CString& message) { AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION); }

std::string Utf8(const CString& text) { return VnWideToUtf8(static_cast<LPCWSTR>(text)); }

} // namespace

// PDF_boot is paired with the PDF_shutdown in Shutdown. The object itself is handed over as the
// opaque pointer, which is how the static error handler finds its way back to it. If no library
// object results, BeginDocument returns false.
CPublishPdf::CPublishPdf(CVectrineDoc& doc, QuarnUiGdi::PublishPDFSettings& settings)
    : m_doc(doc), m_settings(settings)
{
    PDF_boot();
    m_pdf = PDF_new2(&CPublishPdf::OnPdfError, nullptr, nullptr, nullptr, this);
}

CPublishPdf::~CPublishPdf() { Shutdown(); }

// Only the first error is shown. The flag is set before the message box opens, so further errors,
// even ones raised while the box is up, return quietly.
void CPublishPdf::OnPdfError(PDF* p, int, const char* message)
{
    auto* self = static_cast<CPublishPdf*>(PDF_get_opaque(p));
    if (self == nullptr || self->m_failed)
        return;
    self->m_failed = true;
    ShowError(CString(VnUtf8ToWide(message ? message : "").c_str()));
}

// Returns false in two distinct ways: with m_failed set after a message was shown, or with it
// clear when the file could not be opened. PublishDocumentAsPdf offers Retry only in the second
// case.
bool CPublishPdf::BeginDocument(const CString& path)
{
    if (m_pdf == nullptr || m_failed || m_begun)
        return false;
    m_path = path;
    static const char* const kLevels[] = { "1.3", "1.4", "1.5" };
    // Values 0 to 2 index the version table, so 1 gives "1.4". Any other value is taken as a PDF/X
    // choice: PdfX1 gives "PDF/X-1:2001" and the rest "PDF/X-1a:2001". All of this has to be set
    // before PDF_begin_document.
    const int compatibility = m_settings.m_nCompatibility;
    if (compatibility >= 0 && compatibility <= 2)
        PDF_set_parameter(m_pdf, "compatibility", kLevels[compatibility]);
    else
        PDF_set_parameter(m_pdf, "pdfx", compatibility == QuarnUiGdi::PublishPDFSettings::PdfX1 ? "PDF/X-1:2001"
                                                                                               : "PDF/X-1a:2001");
    // PDF/X forbids encryption, so passwords and permissions are left out for it.
    if (!m_settings.IsPDFX()) {
        // A password goes to the security handler in the Western code page,
        // and only when it can hold it exactly.
        if (!m_settings.CanHoldPasswords()) {
            m_failed = true;
            ShowError(L"A PDF password can hold at most 32 characters, each a letter, digit or sign of the Western "
                   L"European alphabet.");
            return false;
        }
        if (m_settings.m_bUserPassword && !m_settings.m_strUserPassword.IsEmpty())
            PDF_set_parameter(m_pdf, "userpassword",
                              VnWideToAnsi(static_cast<LPCWSTR>(m_settings.m_strUserPassword)).c_str());
        // Permissions are set only along with a master password, since it is the password that
        // governs them. The chosen words are joined by spaces: no annotations and no printing give
        // "noannots noprint".
        if (m_settings.m_bMasterPassword && !m_settings.m_strMasterPassword.IsEmpty()) {
            PDF_set_parameter(m_pdf, "masterpassword",
                              VnWideToAnsi(static_cast<LPCWSTR>(m_settings.m_strMasterPassword)).c_str());
            std::string permissions;
            if (m_settings.m_bNoAnnotations)
                permissions += "noannots";
            if (m_settings.m_bNoCopying)
                permissions += " nocopy";
            if (m_settings.m_bNoPrinting)
                permissions += " noprint";
            if (m_settings.m_bNoModifying)
                permissions += " nomodify";
            PDF_set_parameter(m_pdf, "permissions", permissions.c_str());
        }
    }
    const char* options = m_settings.m_bLinearise ? "linearize=true" : "";
    // The file layer's own form of the path: UTF-8 on this system.
    const std::string file = VnToNativePath(static_cast<LPCWSTR>(path));
    // A result of -1 leaves m_begun false, so Shutdown deletes the library object without closing
    // a document.
    if (PDF_begin_document(m_pdf, file.c_str(), 0, options) == -1)
        return false;
    m_begun = true;
    SetUpDocument();
    return !m_failed;
}

void CPublishPdf::SetInfo(const char* key, const CString& value) { PDF_set_info(m_pdf, key, Utf8(value).c_str()); }

// Runs once, straight after the document has begun and before its first page. Empty summary fields
// are left out, except the title, which falls back to the document's own, as it does when there is
// no summary at all.
void CPublishPdf::SetUpDocument()
{
    if (CSummaryInfo* pSummary = m_doc.GetSummaryInfo()) {
        if (!pSummary->GetKeywords().IsEmpty())
            SetInfo("Keywords", pSummary->GetKeywords());
        if (!pSummary->GetSubject().IsEmpty())
            SetInfo("Subject", pSummary->GetSubject());
        if (!pSummary->GetAppName().IsEmpty())
            SetInfo("Creator", pSummary->GetAppName());
        if (!pSummary->GetAuthor().IsEmpty())
            SetInfo("Author", pSummary->GetAuthor());
        SetInfo("Title", pSummary->GetTitle().IsEmpty() ? m_doc.GetTitle() : pSummary->GetTitle());
    } else {
        SetInfo("Title", m_doc.GetTitle());
    }
    // PDF/X requires an output intent; this names the standard printing condition CGATS TR 001.
    if (m_settings.IsPDFX())
        PDF_load_iccprofile(m_pdf, "CGATS TR 001", 0, "usage=outputintent");
    // Nothing here traps.
    PDF_set_info(m_pdf, "Trapped", "False");
    PDF_set_value(m_pdf, "compress", 9);
    PDF_set_parameter(m_pdf, "warning", "false");
    PDF_set_parameter(m_pdf, "fontwarning", "false");
    PDF_set_value(m_pdf, "subsetminsize", 1);
    // PDF/X takes the subsetting branch even when the user has switched subsetting off.
    if (m_settings.m_bSubsetFonts || m_settings.IsPDFX())
        PDF_set_value(m_pdf, "subsetlimit", m_settings.m_nSubsetLimit);
    else
        PDF_set_parameter(m_pdf, "autosubsetting", "false");
    if (m_settings.m_bFitPage)
        PDF_set_parameter(m_pdf, "openaction", "fitpage");
    if (m_settings.m_bFitWidth)
        PDF_set_parameter(m_pdf, "openaction", "fitwidth");
}

// Lays out all chosen pages first and draws afterwards, because the sheet size and the sheet count
// for the progress window come from the finished imposition. The result is true only for a cancel
// once sheets are being written; errors are told through HasFailed and GetOutputErrors.
bool CPublishPdf::PublishPages()
{
    if (!m_begun || m_failed)
        return false;
    m_errors.RemoveAll();
    m_doc.InitPrintInfo();
    // The publishing settings are applied to a copy, so the document's own print settings stay as
    // they are. The printer below reads the page marks from this copy, so PreparePrintInfo must
    // come first.
    CVnDocPrintInfo info(m_doc.GetPrintInfo());
    m_settings.PreparePrintInfo(info);
    const CVnDocModel& model = m_doc.GetDocModel();
    const PdfPrinter printer(model.GetDocSheetSize(), m_settings.GetBleedSize(), info.GetPrintMarks());
    const QuarnUiGdi::CPrinterPaper paper = printer.GetPaper();
    std::unique_ptr<QuarnUiGdi::CImposition> imposition;
    if (m_settings.m_bImposition)
        imposition = std::make_unique<QuarnUiGdi::CImposition>(model, info, &paper);
    else
        imposition = std::make_unique<QuarnUiGdi::CImpositionSinglePdf>(model, info, paper);
    // The page count as the document has it now; the current page as told.
    m_settings.SetDocumentPages(model.GetPageCount(), m_settings.GetCurrentPage());
    // The page list is numbered from 1, the imposition from 0: page 3 is imposed as 2.
    for (int number : m_settings.GetPageList())
        imposition->ImposePage(number - 1);

    // The context's colour order and the colour transform must agree, so both follow this one
    // flag.
    const bool cmyk = m_settings.IsPDFX() || m_settings.m_nColourMode == 1 || m_settings.m_nColourMode == 3;
    QuarnGDI::CPdfRC rc(cmyk ? QuarnGDI::CPdfRC::OrderCMYK : QuarnGDI::CPdfRC::OrderRGB);
    // Soft masks need 1.4 and are not allowed in PDF/X.
    rc.SetTransparency(!m_settings.IsPDFX() && m_settings.m_nCompatibility != QuarnUiGdi::PublishPDFSettings::Pdf13);
    const CSize sheetSize = imposition->GetSheetSize();
    if (!rc.Create(CRect(0, 0, sheetSize.cx, sheetSize.cy), m_pdf))
        return false;
    if (Kernel::CPtr<QuarnGDI::CGDIColourTransform> transform = CColourManagement::MakePdfTransform(cmyk))
        rc.SetColourTransform(transform.Get());
    if (m_settings.m_bRenderer)
        rc.SetRasterDpi(m_settings.m_nRenderer);

    // No recovery copy is written while the sheets are drawn.
    CAutosaveHoldScope hold(dynamic_cast<IAutosaveHold*>(m_doc.GetRecoveryCopy()));
    CPublishPdfStatusDlg status;
    status.Create();
    status.SetTotal(static_cast<UINT>(imposition->GetSheetCount()));
    status.ShowWindow(SW_SHOW);
    const auto close = [&status] {
        if (status.GetSafeHwnd() != nullptr)
            status.DestroyWindow();
    };
    // Messages are handled once before the first sheet, so that an early Cancel leaves without a
    // page begun.
    bool cancelled = !status.PumpStatusMessages();
    if (cancelled) {
        close();
        return false;
    }
    for (int sheet = 0; sheet < imposition->GetSheetCount() && !m_failed; ++sheet) {
        // Document units are thousandths of a point (72000 to the inch, 72 points to the inch): a
        // sheet 612000 by 792000 becomes a page of 612 by 792 points.
        PDF_begin_page(m_pdf, sheetSize.cx * 0.001, sheetSize.cy * 0.001);
        rc.Reset();
        RenderSheet(rc, *imposition, sheet, info);
        // The page is ended before Cancel is looked at, so every begun page is also ended when the
        // loop is left.
        PDF_end_page(m_pdf);
        if (status.IsCancelled()) {
            cancelled = true;
            break;
        }
        status.Step();
        if (!status.PumpStatusMessages()) {
            cancelled = true;
            break;
        }
    }
    close();
    // The texts are copied because the render context that holds them goes at the end of this
    // method. They are kept even after a PDF error, but then not shown, as that error has had its
    // own message.
    m_errors.Copy(rc.GetPDFDevice().GetErrors());
    if (!m_errors.IsEmpty() && !m_failed) {
        CString text = L"Output Errors\n";
        for (INT_PTR i = 0; i < m_errors.GetSize(); ++i)
            text += L"\n" + m_errors[i];
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    }
    return cancelled;
}

// Draws one sheet between PDF_begin_page and PDF_end_page: first the pages placed on it, each with
// its notes, then the marks over them, and last the page boxes. The trim rectangle grows along the
// way to enclose every page drawn.
bool CPublishPdf::RenderSheet(QuarnGDI::CPdfRC& rc, const QuarnUiGdi::CImposition& imposition, int sheet,
                              const CVnDocPrintInfo& info)
{
    QuarnGDI::CRenderContextStack stack(&rc);
    CRect trim;
    for (const QuarnUiGdi::CPagePlacement& page : imposition.GetPagePlacements(sheet)) {
        // A placement without a spread or with an empty page rectangle is passed over and adds
        // nothing to the trim.
        CSpread* pSpread = m_doc.GetSpread(page.spreadId);
        if (pSpread == nullptr || page.pageRect.IsRectEmpty())
            continue;
        trim.UnionRect(&trim, &page.sheetRect);
        const Q2DLtGeneral toSheet(page.sheetRect, page.pageRect);
        {
            // Page coordinates become sheet coordinates for this block only. The clip keeps
            // objects that reach over the page edge off neighbouring pages, and is popped before
            // the transform ends.
            QuarnGDI::CTransformSession transform(&stack, toSheet);
            stack.PushClip(page.pageRect);
            // The drawing's layers alone: margins, guides and hints are the
            // view's, not the publication's.
            pSpread->RenderLayers(stack, kSheetObjectsOnly);
            stack.PopClip();
        }
        if (!m_settings.m_bImposition || !m_settings.m_bHintsAsNotes)
            continue;
        // The spread's hints that lie on this page become notes.
        CPageHints& hints = pSpread->GetPageHints();
        // A spread can hold several pages, so each hint is tested against this page's rectangle.
        // PtInRect leaves out the right and bottom edges, so a hint on the line between two
        // adjoining pages counts for one of them.
        for (int i = 0; i < hints.GetCount(); ++i) {
            const CPageHint* pHint = hints.GetAt(i);
            if (pHint == nullptr || !page.pageRect.PtInRect(pHint->GetPoint()))
                continue;
            const CPoint at = pHint->GetPoint();
            // The hint's point is carried to the sheet by hand, since the transform session has
            // ended. The note keeps its fixed size whatever the scale: with a plain shift of 10000
            // each way, a hint at (72000, 36000) gives a note from (82000, 46000) to (298000,
            // 190000).
            const LONG left = LONG(toSheet.GetM11() * at.x + toSheet.GetM12() * at.y + toSheet.GetM13());
            const LONG top = LONG(toSheet.GetM21() * at.x + toSheet.GetM22() * at.y + toSheet.GetM23());
            const CRect note(left, top, left + kHintNoteWidth, top + kHintNoteHeight);
            // Kind 0 is titled as a tip and 2 as a comment; any other kind becomes a plain note.
            // Only kind 2 also changes the icon name passed on.
            const int kind = pHint->GetKind();
            const CString title = kind == 0 ? L"Tip" : kind == 2 ? L"Comment" : L"Note";
            rc.GetPDFDevice().AddNote(note, pHint->GetText(), title, kind == 2 ? "comment" : "note", false);
        }
    }
    const QuarnUiGdi::CPageMarksHelper marks(info);
    // The flags are put back after the marks, so the extra one does not carry over to what the
    // context draws next.
    const DWORD flags = rc.GetFlags();
    rc.SetFlags(flags | kSheetMarksFlag);
    marks.Draw(stack, imposition, sheet, QuarnUiGdi::CPageMarksHelper::ModeCropMarks);
    marks.Draw(stack, imposition, sheet, QuarnUiGdi::CPageMarksHelper::ModeRegistration);
    rc.SetFlags(flags);
    // A sheet on which no page was drawn gets no boxes. Otherwise the bleed box is the trim box
    // moved out on all four sides: a trim from (20000, 20000) to (632000, 812000) with a bleed of
    // 9000 gives (11000, 11000) to (641000, 821000).
    if (!trim.IsRectEmpty()) {
        rc.GetPDFDevice().SetInfoBox("TrimBox", trim);
        CRect bleed = trim;
        bleed.InflateRect(m_settings.GetBleedSize(), m_settings.GetBleedSize());
        rc.GetPDFDevice().SetInfoBox("BleedBox", bleed);
    }
    return true;
}

// Can be called again without effect, because m_pdf is cleared at the end; the destructor relies
// on this after an explicit call. The document is closed before the library object is deleted, and
// the library is shut down last.
void CPublishPdf::Shutdown()
{
    if (m_pdf == nullptr)
        return;
    if (m_begun)
        PDF_close(m_pdf);
    PDF_delete(m_pdf);
    PDF_shutdown();
    m_pdf = nullptr;
    m_begun = false;
}
