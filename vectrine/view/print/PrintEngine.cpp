/*
 * Runs a print job from the choices in the print sheet: pages are imposed on sheets, and each
 * sheet is rendered once for every plate or once as a whole. Print drives the job and keeps the
 * state the other methods read: the current plate, the page's device measures and the pictures
 * sent as references, page by page. PostScript going to a file takes a detour: the document is
 * first written as a PDF, and only after it has been ended does FinishPostscript convert it and
 * add the header and the pictures to the text.
 */
#include "view/print/PrintEngine.h"

#include "model/document/VectrineDoc.h"
#include "model/document/Spread.h"
#include "model/document/VnDocModel.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"
#include "dialogs/files/PrintPropertySheet.h"
#include "view/PrintRenderer.h"
#include "model/document/VnDocPrintInfo.h"
#include "view/print/MappedRender.h"
#include "view/print/PrintingDialog.h"

#include <Vectrine/PrintRes.h>

#include <Common/AppRegistry.h>
#include <QuarnGDI/contexts/PrinterRC.h>
#include <QuarnGDI/contexts/Trapping.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnUiGdi/Imposition.h>
#include <QuarnUiGdi/PageMarksHelper.h>

#include <afxdlgs.h>
#include <vngdi_print.h>
#include <vnpath.h>
#include <vnprocess.h>
#include <vntext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Separation plates are drawn through a bitmap of this resolution.
constexpr int kPlateDpi = 150;
constexpr int kPrintUnitsPerInch = 72000;
// The destination line of the progress dialog.
constexpr int kDestinationChars = 35;
constexpr int kJobNameChars = 31;
// Two minutes in milliseconds, counted for each run of the converter and not for the whole job.
constexpr DWORD kPostscriptWait = 120000;

// GDI cancels the job when this returns FALSE. Print also calls it directly after each page, so a
// press of Cancel is noticed there even if GDI has not called it.
BOOL CALLBACK PrintAbortProc(HDC, int)
{
    // Keep the program painting while the job runs, and let the Cancel
    // button be pressed.
    MSG msg;
    // The message is only looked at here and stays in the queue, because PumpMessage fetches it
    // itself.
    while (!CPrintingDialog::IsCancelled() && ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (CWinThread* pThread = AfxGetThread()) {
            // PumpMessage returns FALSE once it has taken WM_QUIT from the queue. The message is
            // posted again so that the program's own loop still sees it and ends; the branch
            // without a thread object does the same and keeps the exit code.
            if (!pThread->PumpMessage()) {
                ::PostQuitMessage(0);
                return FALSE;
            }
        } else {
            if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                break;
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return FALSE;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return !CPrintingDialog::IsCancelled();
}

CString PrintText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The folder part of a path, with its separator, and the name part.
void SplitPath(const CString& path, CString& folder, CString& name)
{
    // Without a separator both searches give -1, so the folder becomes empty and the name is the
    // whole path.
    const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    folder = path.Left(slash + 1);
    name = path.Mid(slash + 1);
}

CString WithoutExtension(const CString& name, CString& extension)
{
    // Only the last dot counts: "plan.v2.ps" splits into "plan.v2" and ".ps". A dot in first place
    // starts a name and not an extension, so ".ps" alone is returned whole.
    const int dot = name.ReverseFind(L'.');
    if (dot <= 0) {
        extension.Empty();
        return name;
    }
    extension = name.Mid(dot);
    return name.Left(dot);
}

// Accepts a bare name only. A separator, a drive colon or ".." would lead out of the folder the
// name is joined to.
bool IsPlainFileName(const CString& name)
{
    if (name.IsEmpty() || name == L"." || name == L"..")
        return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        const wchar_t c = name[i];
        if (c < 0x20 || c == L'\\' || c == L'/' || c == L':')
            return false;
    }
    return true;
}

// A renamed file name, cleaned, in the folder of the path.
CString InFolderOf(const CString& path, const CString& newName)
{
    CString folder, name;
    SplitPath(path, folder, name);
    return folder + CPrintEngine::CleanFileName(newName);
}

// Reads a file, lets the edit change its text and writes it back whole
// through a temporary file, or not at all (false).
BOOL RewriteFile(const CString& target, const std::function<bool(std::string&)>& edit)
{
    // The file is read and written in binary mode, so line ends and embedded data come back byte
    // for byte apart from the edit.
    const std::string native = VnToNativePath(target.GetString(), false);
    std::string text;
    {
        std::ifstream in(native, std::ios::binary);
        if (!in)
            return FALSE;
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (!edit(text))
        return FALSE;
    const std::string temporary = native + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The flush brings out a late write error, such as a full disk, before the rename. Up to
        // here the target has not been touched, so dropping the partial file is enough.
        if (!out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) {
            std::remove(temporary.c_str());
            return FALSE;
        }
    }
    // The finished file replaces the converted one whole or not at all.
    if (std::rename(temporary.c_str(), native.c_str()) != 0) {
        std::remove(temporary.c_str());
        return FALSE;
    }
    return TRUE;
}

// A picture sent as a reference in OPI 1.3 comments: the file, its size in
// pixels, its whole area and its corners on the page in points; between
// "%%BeginObject: image" and "%%EndObject" its stand-in, which an OPI
// server replaces by the file's picture and any other device prints.
std::string OpiBlock(const QuarnGDI::COpiPicture& picture, int dpiX, int dpiY, int height, int offsetX, int offsetY)
{
    if (dpiX <= 0 || dpiY <= 0)
        return {};
    // The name is document data: nothing in it may end the comment line.
    std::string name = VnWideToUtf8(picture.fileName.GetString());
    // The bytes of longer UTF-8 characters are 0x80 and above and stay as they are. The cast
    // matters where char is signed: without it they would be negative and be replaced too.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    double points[4][2];
    // Device rows run down from the top and PostScript's run up, hence the subtraction from the
    // page height. At 600 dpi on a page 6600 high, a corner at (300, 600) with no offset lands at
    // (36, 720) points. The matrix further down takes corner 0 as lower left, 1 as upper left and
    // 3 as lower right.
    for (int k = 0; k < 4; ++k) {
        points[k][0] = (picture.corners[k][0] + offsetX) * 72.0 / dpiX;
        points[k][1] = (height - (picture.corners[k][1] + offsetY)) * 72.0 / dpiY;
    }
    // Only numbers are formatted in this buffer; the file name, whose length has no bound, is
    // joined as a string.
    char line[512];
    std::string block = "%ALDImageFileName: " + name + "\n";
    std::snprintf(line, sizeof line, "%%ALDImageDimensions: %ld %ld\n%%ALDImageCropRect: 0 0 %ld %ld\n",
                  static_cast<long>(picture.pixels.cx), static_cast<long>(picture.pixels.cy),
                  static_cast<long>(picture.pixels.cx), static_cast<long>(picture.pixels.cy));
    block += line;
    std::snprintf(line, sizeof line, "%%ALDImagePosition: %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", points[0][0],
                  points[0][1], points[1][0], points[1][1], points[2][0], points[2][1], points[3][0], points[3][1]);
    block += line;
    // VnOpiPageMatrix is defined by InsertOpiPictures right after the page's setup. Setting it
    // again undoes whatever transforms the page's drawing left behind, and gsave with grestore
    // keeps the change inside the block.
    block += "%%BeginObject: image\ngsave\nVnOpiPageMatrix setmatrix\n";
    // The unit square onto the picture: (0, 0) lower left, (1, 0) lower
    // right, (0, 1) upper left.
    std::snprintf(line, sizeof line, "[%.4f %.4f %.4f %.4f %.4f %.4f] concat\n", points[3][0] - points[0][0],
                  points[3][1] - points[0][1], points[1][0] - points[0][0], points[1][1] - points[0][1], points[0][0],
                  points[0][1]);
    block += line;
    // The negative height in the image matrix puts the first row of data at the top: y = 1 of the
    // unit square maps to row 0 and y = 0 to the last row's lower edge.
    std::snprintf(line, sizeof line,
                  "/DeviceRGB setcolorspace\n<< /ImageType 1 /Width %d /Height %d /BitsPerComponent 8 "
                  "/Decode [0 1 0 1 0 1] /ImageMatrix [%d 0 0 %d 0 %d] /DataSource currentfile /ASCIIHexDecode "
                  "filter >> image\n",
                  picture.proxyWidth, picture.proxyHeight, picture.proxyWidth, -picture.proxyHeight,
                  picture.proxyHeight);
    block += line;
    static const char digits[] = "0123456789abcdef";
    size_t column = 0;
    // The shifts write red, green and blue and leave the top byte out. Forty pixels make 240
    // digits, which keeps a line within the 255 characters that PostScript's document conventions
    // allow.
    for (const DWORD pixel : picture.proxy) {
        for (const int shift : { 16, 8, 0 }) {
            const unsigned value = (pixel >> shift) & 0xFF;
            block += digits[value >> 4];
            block += digits[value & 0xF];
        }
        if (++column == 40) {
            block += '\n';
            column = 0;
        }
    }
    // The ">" ends the data for the ASCIIHexDecode filter; without it the filter would go on
    // reading the commands that follow as digits.
    block += ">\ngrestore\n%%EndObject\n";
    return block;
}

std::wstring NativeArgument(const CString& path)
{
    const std::string native = VnToNativePath(path.GetString(), false);
    return std::wstring(CString(native.c_str()).GetString());
}

} // namespace

CPrintEngine::CPrintEngine() = default;

CPrintEngine::~CPrintEngine() = default;

void CPrintEngine::ImposeRange(QuarnUiGdi::CImposition& imposition, CPrintPropertySheet& sheet, CSelection* pSelection)
{
    switch (sheet.GetRangeType()) {
    case CPrintPropertySheet::RangeAll: imposition.Impose(1); break;
    case CPrintPropertySheet::RangeCurrentPage:
    case CPrintPropertySheet::RangePages:
        // Page numbers count from 1 in the print sheet and from 0 in the imposition.
        for (const int number : sheet.GetPageNumbers())
            imposition.ImposePage(number - 1);
        break;
    case CPrintPropertySheet::RangeSelection: {
        CVectrineDoc* pDoc = GetPrintDocument();
        // With nothing selected, or a spread index outside the document, no page is imposed, and
        // Print ends quietly when it counts no sheets.
        if (!pSelection || !pDoc || pSelection->GetCount() == 0)
            break;
        const int spreadId = pSelection->GetSpreadIndex();
        if (spreadId < 0 || spreadId >= pDoc->GetSpreadCount())
            break;
        CSpread* pSpread = pDoc->GetSpread(spreadId);
        const int firstPageId = pDoc->GetDocModel().GetFirstPageIdForSpreadId(spreadId);
        for (int page = 0; page < pSpread->GetPageCount(); ++page) {
            const CRect pageRect = pSpread->GetPageRect(page);
            // A page is imposed once, at the first selected object whose bounds meet it. An object
            // lying across two pages brings in both, and a page that no object touches is left
            // out.
            for (int i = 0; i < pSelection->GetCount(); ++i) {
                CBaseDo* pObject = pSelection->GetItem(i);
                CRect meet;
                if (pObject && meet.IntersectRect(pObject->GetBoundsRect(2), pageRect)) {
                    imposition.ImposePage(firstPageId + page);
                    break;
                }
            }
        }
        break;
    }
    default: break;
    }
}

// Draws one sheet with its marks beneath the pages. Print calls it twice for a sheet when pictures
// may go out as references, so it must draw the same thing each time.
void CPrintEngine::RenderSheet(QuarnGDI::CPrinterRC& context, QuarnUiGdi::CImposition& imposition, int sheet,
                               CSelection* pSelection)
{
    CVectrineDoc* pDoc = GetPrintDocument();
    if (!pDoc)
        return;
    const QuarnUiGdi::CPageMarksHelper marks(pDoc->GetPrintInfo());
    // Each page maps from its spread onto its place on the sheet.
    const std::vector<CPrintRenderer::Placement> placements = CPrintRenderer::PlacementsOf(imposition, sheet, *pDoc);
    auto draw = [&](QuarnGDI::CRenderContextStack& stack) {
        marks.Draw(stack, imposition, sheet, QuarnUiGdi::CPageMarksHelper::ModeCropMarks);
        marks.Draw(stack, imposition, sheet, QuarnUiGdi::CPageMarksHelper::ModeRegistration);
        CPrintRenderer renderer(placements, *pDoc, pSelection);
        renderer.Render(&stack);
    };
    // Without a plate the drawing goes straight to the printer's context; with one it passes
    // through a bitmap, where every pixel can be mapped to its ink.
    if (m_plate.IsNone()) {
        QuarnGDI::CRenderContextStack stack(&context);
        draw(stack);
        return;
    }
    // A plate: each colour becomes the grey of its ink on the plate.
    QuarnGDI::CRenderContextStack stack(&context);
    const QuarnUiGdi::CSeparationDrawMode plate = m_plate;
    // Trapping, when the job asked for it, in the plate's own pixels.
    const CPlateTrap trap = CPlateTrap::FromDevice(context.GetTrapping(), context.GetDeviceDpi(), kPlateDpi);
    // The trap settings are in printer units, as SetupPostscript stored them, and were converted
    // above to pixels of the plate. The trap is handed over only when the job has trapping on.
    RenderMapped(stack, imposition.GetPrinterArea(), kPlateDpi, [&](COLORREF colour) { return plate.Separate(colour); },
                 draw, context.GetTrapping().on ? &trap : nullptr);
}

// Needs a created context, because sizes are converted at its device resolution, and has to run
// before the first sheet is drawn. The result tells whether the configured header name was a plain
// file name; if it was not, the built-in name is used and the job goes on.
BOOL CPrintEngine::SetupPostscript(QuarnGDI::CPrinterRC& context, CPrintPropertySheet& sheet)
{
    context.SetFlags(context.GetFlags() | 1);
    if (CVectrineDoc* pDoc = GetPrintDocument()) {
        const CVnDocPrintInfo& info = pDoc->GetPrintInfo();
        // References go into the PostScript files the job finishes itself;
        // a printer's queue gets the pictures' pixels.
        context.SetOpiImages(info.GetOpiImages() && sheet.GetPrintTo() != CPrintPropertySheet::ToPrinter);
        // Sizes in document units become the printer's units through inches.
        const int dpi = context.GetDeviceDpi();
        // At 600 dpi a trap of 180 units gives 1.5 and is stored as 2 printer units.
        auto device = [dpi](int units) {
            return static_cast<int>(std::lround(static_cast<double>(units) * dpi / kPrintUnitsPerInch));
        };
        QuarnGDI::CTrapSettings trapping;
        trapping.on = info.GetTrapping() && info.GetSeparations();
        trapping.textThreshold = device(info.GetTextThreshold());
        trapping.textTrap = device(info.GetTextTrap());
        trapping.graphicTrapMax = device(info.GetGraphicTrapMax());
        trapping.graphicTrapPercent = info.GetGraphicTrapPercent();
        context.SetTrapping(trapping);
    }
    const QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    CString folder = registry.GetString(L"Directories", L"REQUIRED_FILES", L"");
    // Without a configured folder the program's own is taken, cut after its last backslash:
    // "C:\App\draw.exe" gives "C:\App\".
    if (folder.IsEmpty()) {
        wchar_t module[MAX_PATH] {};
        ::GetModuleFileNameW(nullptr, module, MAX_PATH);
        folder = module;
        const int slash = folder.ReverseFind(L'\\');
        folder = slash >= 0 ? folder.Left(slash + 1) : CString();
    }
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != L'\\')
        folder += L'\\';
    const CString fallback = PrintText(IDS_PRINT_PSHEADER_FILE);
    CString name = registry.GetString(L"Misc", L"POSTSCRIPT_FILE", fallback);
    // The header is read from the required-files folder and nowhere else.
    const BOOL plain = IsPlainFileName(name);
    if (!plain)
        name = fallback;
    m_postscriptHeader = folder + name;
    return plain;
}

BOOL CPrintEngine::AskPrintFile(CString& path, BOOL bPostscript)
{
    // An MFC filter string has to end in two bars; the closing one is added here to the joined
    // resource strings.
    const CString filter = bPostscript ? PrintText(IDS_PRINT_FILTER_PS) + PrintText(IDS_PRINT_FILTER_EPS) + L"|"
                                       : CString(L"PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*||");
    // The document's name is proposed, with the output's extension.
    CString proposed;
    if (CVectrineDoc* pDoc = GetPrintDocument()) {
        CString extension;
        proposed = WithoutExtension(pDoc->GetTitle(), extension);
        // A title with a separator or colon in it would be read by the dialog as a path, so no
        // name is proposed then.
        if (!IsPlainFileName(proposed))
            proposed.Empty();
        if (!proposed.IsEmpty())
            proposed += bPostscript ? L".ps" : L".pdf";
    }
    CFileDialog dialog(FALSE, bPostscript ? L"ps" : L"pdf", proposed.IsEmpty() ? nullptr : proposed.GetString(),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, AfxGetMainWnd());
    // The dialog structure keeps only a pointer to the title, so this string has to live until
    // DoModal returns.
    const CString title = PrintText(IDS_PRINT_TO_FILE_TITLE);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    path = dialog.GetPathName();
    return !path.IsEmpty();
}

// The sheet is named after its first page number and not after its index. The extension is taken
// off before formatting and put back at the end, so the file type survives the renaming.
CString CPrintEngine::GetSheetFileName(const CString& path, const QuarnUiGdi::CImposition& imposition, int sheet)
{
    CString folder, name, extension;
    SplitPath(path, folder, name);
    const CString stem = WithoutExtension(name, extension);
    int first = 0, last = 0;
    imposition.GetSheetPageNumbers(sheet, first, last);
    CString renamed;
    renamed.Format(PrintText(IDS_PRINT_SHEET_FILE), stem.GetString(), first);
    return InFolderOf(path, renamed + extension);
}

// Print may pass in a name that GetSheetFileName has already made, so that the sheet and the plate
// both show in the result.
CString CPrintEngine::GetSeparationFileName(const CString& path, const QuarnUiGdi::CSeparationDrawMode& mode)
{
    CString folder, name, extension;
    SplitPath(path, folder, name);
    const CString stem = WithoutExtension(name, extension);
    CString renamed;
    renamed.Format(PrintText(IDS_PRINT_SEPARATION_FILE), stem.GetString(), mode.GetName().GetString());
    return InFolderOf(path, renamed + extension);
}

// "Plan, [Cyan].pdf" becomes "Plan Cyan.pdf": the comma goes because a blank follows it, and the
// brackets are dropped. "a,b" becomes "a b" and "a/b" becomes "a_b".
CString CPrintEngine::CleanFileName(const CString& name)
{
    CString result;
    for (int i = 0; i < name.GetLength(); ++i) {
        const wchar_t c = name[i];
        if (c == L',') {
            // A comma before something other than a blank becomes a blank.
            if (i + 1 < name.GetLength() && name[i + 1] != L' ')
                result += L' ';
            continue;
        }
        if (c == L'[' || c == L']')
            continue;
        // Plate names and titles are document text: nothing in them may
        // name another folder.
        if (c < 0x20 || c == L'\\' || c == L'/' || c == L':')
            result += L'_';
        else
            result += c;
    }
    // Leading dots turn into as many underscores, so "..x" gives "__x" and the result can never be
    // "." or "..".
    int dots = 0;
    while (dots < result.GetLength() && result[dots] == L'.')
        ++dots;
    if (dots > 0)
        result = CString(L'_', dots) + result.Mid(dots);
    // A name made only of dropped characters, such as "[]", still has to give a usable file name.
    if (result.IsEmpty())
        result = L"_";
    return result;
}

void CPrintEngine::ShowProgress(LPCTSTR text)
{
    // The text is recorded even when the dialog has no window, so the list holds the whole course
    // of the job.
    m_progress.Add(text);
    if (m_pDialog && m_pDialog->m_hWnd)
        m_pDialog->SetProgress(text);
}

// The page is its place in the converted PDF, counted from 1, and not a page number of the
// document.
CString CPrintEngine::GetEpsPageFileName(const CString& path, int page)
{
    CString folder, name, extension;
    SplitPath(path, folder, name);
    const CString stem = WithoutExtension(name, extension);
    CString renamed;
    renamed.Format(PrintText(IDS_PRINT_EPS_PAGE_FILE), stem.GetString(), page);
    return InFolderOf(path, renamed + extension);
}

// FALSE leaves the target as it was. FinishPostscript does not look at the result, so a missing or
// unsuitable header does not fail the job.
BOOL CPrintEngine::InsertPostscriptHeader(const CString& target) const
{
    // A header is a small prolog; anything larger is not one.
    constexpr std::streamoff kHeaderLimit = 1 << 20;
    if (m_postscriptHeader.IsEmpty())
        return FALSE;
    std::ifstream headerFile(VnToNativePath(m_postscriptHeader.GetString(), false), std::ios::binary);
    if (!headerFile)
        return FALSE;
    headerFile.seekg(0, std::ios::end);
    // A failed tellg gives -1, which the check below catches before the size is used to make the
    // buffer.
    const std::streamoff headerSize = headerFile.tellg();
    if (headerSize <= 0 || headerSize > kHeaderLimit)
        return FALSE;
    headerFile.seekg(0);
    std::string header(static_cast<size_t>(headerSize), '\0');
    if (!headerFile.read(header.data(), headerSize))
        return FALSE;
    // Without a final line break the first line after the header would be joined to the header's
    // last one.
    if (header.back() != '\n')
        header += '\n';

    return RewriteFile(target, [&](std::string& text) {
        // The prolog goes after the header comments, or after the first
        // line of a file without them.
        size_t at = std::string::npos;
        // The search text begins with the line break before the comment. Looking from one
        // character further on finds the break that ends the comment's own line, and the header
        // goes right behind it.
        const size_t comments = text.find("\n%%EndComments");
        if (comments != std::string::npos)
            at = text.find('\n', comments + 1);
        if (at == std::string::npos)
            at = text.find('\n');
        if (at == std::string::npos)
            return false;
        text.insert(at + 1, header);
        return true;
    });
}

// Page 0 stands for a file with all the pages of the document. A page of 1 or more stands for a
// file that holds only that one, so page 2 uses just the entry at index 1.
BOOL CPrintEngine::InsertOpiPictures(const CString& target, int page) const
{
    const size_t first = page > 0 ? static_cast<size_t>(page - 1) : 0;
    const size_t last = page > 0 ? std::min(static_cast<size_t>(page), m_opiPages.size()) : m_opiPages.size();
    bool any = false;
    for (size_t p = first; p < last; ++p)
        any |= !m_opiPages[p].empty();
    // Having no pictures counts as success, and the file is not rewritten at all.
    if (!any)
        return TRUE;
    return RewriteFile(target, [&](std::string& text) {
        // The pictures lay on top of everything else of their page: they go
        // at its end (before its "showpage", else before "%%PageTrailer"),
        // drawn in the page's own coordinates, kept after its setup
        // ("%%EndPageSetup").
        std::vector<std::pair<size_t, std::string>> inserts;
        size_t from = 0;
        for (size_t p = first; p < last; ++p) {
            // Each search starts where the one before it ended, and a failed one passes its npos
            // on. A page without these marks fails the whole edit, because its place in the file
            // is then unknown.
            const size_t setup = text.find("\n%%EndPageSetup", from);
            const size_t setupEnd = setup == std::string::npos ? setup : text.find('\n', setup + 1);
            const size_t trailer = setupEnd == std::string::npos ? setupEnd : text.find("\n%%PageTrailer", setupEnd);
            if (trailer == std::string::npos)
                return false;
            // The search moves on for pages without pictures too; otherwise the next entry would
            // be matched with the wrong page of the text.
            from = trailer + 1;
            if (m_opiPages[p].empty())
                continue;
            std::string blocks;
            for (const QuarnGDI::COpiPicture& picture : m_opiPages[p])
                blocks += OpiBlock(picture, m_psPage.dpiX, m_psPage.dpiY, m_psPage.height, m_psPage.offsetX,
                                   m_psPage.offsetY);
            // Before the page is shown, when the page shows itself.
            size_t at = trailer + 1;
            // The backward search may find the "showpage" of an earlier page. Only one that lies
            // after this page's setup belongs to it.
            const size_t show = text.rfind("\nshowpage\n", trailer);
            if (show != std::string::npos && show > setupEnd)
                at = show + 1;
            // The matrix is saved directly after the setup, before the page's own drawing can
            // change it; the blocks placed further down set it again.
            inserts.emplace_back(setupEnd + 1, "/VnOpiPageMatrix matrix currentmatrix def\n");
            inserts.emplace_back(at, blocks);
        }
        // The places were collected in ascending order and are filled from the last to the first.
        // Text put in at 900 leaves a place at 100 valid, while the other order would shift every
        // later one.
        for (auto it = inserts.rbegin(); it != inserts.rend(); ++it)
            text.insert(it->first, it->second);
        return true;
    });
}

// Turns the PDF of an ended document into PostScript. The PDF is deleted whatever happens, and
// when any step fails all the outputs are deleted, so that no partial set of files stays behind.
BOOL CPrintEngine::FinishPostscript(const CString& pdfPath, const CString& target, int pages)
{
    CString extension;
    WithoutExtension(target, extension);
    const bool eps = extension.CompareNoCase(L".eps") == 0;
    // EPS holds one page: several pages give one file each.
    std::vector<std::pair<int, CString>> outputs;
    // Three pages for an EPS target give three runs with pages 1, 2 and 3. Page 0 in the other
    // case means one run over the whole PDF, without a page range.
    if (eps && pages > 1) {
        for (int page = 1; page <= pages; ++page)
            outputs.emplace_back(page, GetEpsPageFileName(target, page));
    } else {
        outputs.emplace_back(0, target);
    }
    BOOL ok = TRUE;
    for (const auto& [page, file] : outputs) {
        std::vector<std::wstring> arguments { L"pdftops" };
        if (eps)
            arguments.push_back(L"-eps");
        if (page > 0) {
            const std::wstring number = std::to_wstring(page);
            arguments.insert(arguments.end(), { L"-f", number, L"-l", number });
        }
        arguments.push_back(NativeArgument(pdfPath));
        arguments.push_back(NativeArgument(file));
        PROCESS_INFORMATION process {};
        ok = ::VnCreateProcess(L"pdftops", arguments, &process);
        if (ok) {
            // The code starts as a failure. A run counts as good only when the process ended in
            // time, its exit code could be read and that code is zero.
            DWORD code = 1;
            ok = ::WaitForSingleObject(process.hProcess, kPostscriptWait) == WAIT_OBJECT_0 &&
                 ::GetExitCodeProcess(process.hProcess, &code) && code == 0;
            ::CloseHandle(process.hProcess);
            if (process.hThread)
                ::CloseHandle(process.hThread);
        }
        if (!ok)
            break;
        InsertPostscriptHeader(file);
        // Pictures sent as references exist nowhere else in the file.
        ok = InsertOpiPictures(file, page);
        if (!ok)
            break;
    }
    ::DeleteFileW(pdfPath);
    if (!ok)
        for (const auto& output : outputs)
            ::DeleteFileW(output.second);
    return ok;
}

// Returns TRUE on every path, also after a cancelled dialog or a failure; failures to start or
// finish a document are told to the user in a message at the end.
BOOL CPrintEngine::Print(CPrintPropertySheet& sheet, CSelection* pSelection)
{
    m_progress.RemoveAll();
    CVectrineDoc* pDoc = GetPrintDocument();
    if (!pDoc)
        return TRUE;
    sheet.MakeCurrentPrinter();
    // The choices are stored before the imposition is built, because it takes its layout from the
    // document's print info.
    sheet.StoreInPrintInfo(pDoc->GetPrintInfo());

    HDC hdc = sheet.CreatePrinterDC();
    if (!hdc)
        return TRUE;
    const QuarnUiGdi::CPrinterPaper paper = QuarnUiGdi::CPrinterPaper::FromDC(hdc, kPrintUnitsPerInch);
    // These measures are in device pixels and are kept for OpiBlock, which places the pictures
    // after the device context is no longer being drawn to.
    m_psPage = { ::GetDeviceCaps(hdc, LOGPIXELSX), ::GetDeviceCaps(hdc, LOGPIXELSY), ::GetDeviceCaps(hdc, PHYSICALHEIGHT),
                 ::GetDeviceCaps(hdc, PHYSICALOFFSETX), ::GetDeviceCaps(hdc, PHYSICALOFFSETY) };
    m_opiPages.clear();
    QuarnUiGdi::CImposition imposition(pDoc->GetDocModel(), pDoc->GetPrintInfo(), &paper);
    ImposeRange(imposition, sheet, pSelection);
    const int sheets = imposition.GetSheetCount();
    if (sheets == 0) {
        ::DeleteDC(hdc);
        return TRUE;
    }

    const int destination = sheet.GetPrintTo();
    const int copies = std::max(1, sheet.GetPrinterCopies(sheets));
    const CString jobName = pDoc->GetTitle().Left(kJobNameChars);
    // A PostScript printer's own queue is fed directly; only output to files goes through the PDF
    // and its conversion.
    const bool postscript = sheet.IsPostscriptPrinter() && destination != CPrintPropertySheet::ToPrinter;
    CString path, destinationText;
    if (destination != CPrintPropertySheet::ToPrinter) {
        if (!AskPrintFile(path, postscript)) {
            ::DeleteDC(hdc);
            return TRUE;
        }
        destinationText.Format(PrintText(IDS_PRINT_TO_FILE), VnDisplayPath(path.GetString()).c_str());
    } else {
        destinationText.Format(PrintText(IDS_PRINT_ON_PORT), sheet.GetPrinterPort().GetString());
    }

    QuarnGDI::CPrinterRC context;
    DWORD flags = 0;
    if (sheet.IsSeparations())
        flags |= 2;
    if (sheet.IsSuppress())
        flags |= 4;
    if (!context.Create(hdc, imposition.GetPrinterArea(), TRUE)) {
        ::DeleteDC(hdc);
        return TRUE;
    }
    context.SetFlags(context.GetFlags() | flags);
    if (sheet.IsPostscriptPrinter())
        SetupPostscript(context, sheet);

    CWnd* pMainWnd = AfxGetMainWnd();
    ::SetAbortProc(hdc, &PrintAbortProc);
    // The abort procedure dispatches messages during the job, so the main window is disabled to
    // keep the user from changing the document while it is being printed.
    if (pMainWnd)
        pMainWnd->EnableWindow(FALSE);
    CPrintingDialog dialog(pMainWnd);
    // The member points to a local object and has to be cleared before this method returns.
    m_pDialog = &dialog;
    if (dialog.Create(pMainWnd)) {
        dialog.SetTexts(jobName, sheet.GetPrinterName(), destinationText);
        dialog.ShowWindow(SW_SHOW);
    }

    // Sheets in order: every one, or every other for odd or even sheets
    // only (sheet 0 is the first, odd, sheet), backwards when reversed.
    const int step = sheet.GetSheets() == CPrintPropertySheet::SheetsAll ? 1 : 2;
    // Of five sheets, the odd ones are the indexes 0, 2 and 4 and the even ones 1 and 3; reversed,
    // the odd ones run 4, 2, 0.
    const int firstSheet = sheet.GetSheets() == CPrintPropertySheet::SheetsEven ? 1 : 0;
    std::vector<int> order;
    for (int s = firstSheet; s < sheets; s += step)
        order.push_back(s);
    if (sheet.IsReverse())
        std::reverse(order.begin(), order.end());

    bool inDoc = false, aborted = false, startFailed = false, finishFailed = false;
    int pagesInDoc = 0;
    CString output, target;
    // The flag is cleared first, so a document that failed to end is not ended a second time after
    // the loops. The conversion waits until EndDoc has succeeded, because only then is the PDF
    // complete.
    auto endDocument = [&]() -> bool {
        inDoc = false;
        if (::EndDoc(hdc) <= 0) {
            ::AbortDoc(hdc);
            finishFailed = true;
            return false;
        }
        if (postscript && !FinishPostscript(output, target, pagesInDoc)) {
            finishFailed = true;
            return false;
        }
        return true;
    };
    // The whole order is repeated for each copy, so copies come out collated.
    for (int copy = 0; copy < copies && !aborted && !startFailed; ++copy) {
        for (const int s : order) {
            const std::vector<QuarnUiGdi::CSeparationDrawMode> modes = imposition.GetSeparationRange(s);
            for (size_t m = 0; m < modes.size() && !aborted && !startFailed; ++m) {
                const QuarnUiGdi::CSeparationDrawMode& mode = modes[m];
                m_plate = mode;
                const bool perSheet = destination == CPrintPropertySheet::ToFilePerSheet;
                const bool perSeparation = destination == CPrintPropertySheet::ToFilePerSeparation;
                // A document is opened only when none is open: once for a printer or a single
                // file, once a sheet or once a plate for the other two destinations.
                if (!inDoc) {
                    if (perSheet) {
                        target = GetSheetFileName(path, imposition, s);
                    } else if (perSeparation) {
                        // Plates of several sheets would share names: the
                        // sheet's name comes first then.
                        const CString base = sheets > 1 ? GetSheetFileName(path, imposition, s) : path;
                        target = GetSeparationFileName(base, mode);
                    } else {
                        target = path;
                    }
                    // For "plan.ps" the printer writes "plan.ps.part.pdf" beside it, which
                    // FinishPostscript converts and removes.
                    output = postscript ? target + L".part.pdf" : target;
                    DOCINFOW info {};
                    info.cbSize = sizeof info;
                    info.lpszDocName = jobName;
                    info.lpszOutput = destination == CPrintPropertySheet::ToPrinter ? nullptr : output.GetString();
                    if (::StartDocW(hdc, &info) <= 0) {
                        startFailed = true;
                        break;
                    }
                    inDoc = true;
                    pagesInDoc = 0;
                    // The entries are matched by position with the pages of one file, so they
                    // start afresh with each document.
                    m_opiPages.clear();
                    if (destination != CPrintPropertySheet::ToPrinter) {
                        CString text;
                        text.Format(PrintText(IDS_PRINT_TO_FILE), target.GetString());
                        if (m_pDialog->m_hWnd)
                            m_pDialog->SetDestination(text.Left(kDestinationChars));
                    }
                }
                CString progress;
                if (!mode.IsNone())
                    progress.Format(PrintText(IDS_PRINT_PROGRESS_SEPARATION), static_cast<unsigned>(m + 1),
                                    static_cast<unsigned>(modes.size()), static_cast<unsigned>(s + 1),
                                    static_cast<unsigned>(sheets));
                else
                    progress.Format(PrintText(IDS_PRINT_PROGRESS_PAGE), static_cast<unsigned>(s + 1),
                                    static_cast<unsigned>(sheets));
                ShowProgress(progress);
                if (::StartPage(hdc) <= 0) {
                    aborted = true;
                    break;
                }
                ++pagesInDoc;
                CSelection* pPrinted = sheet.GetRangeType() == CPrintPropertySheet::RangeSelection ? pSelection : nullptr;
                // Pictures go out as references only where nothing drawn
                // later meets them: a probe of the sheet tells which.
                if (context.GetOpiImages() && mode.IsNone()) {
                    context.BeginOpiProbe();
                    RenderSheet(context, imposition, s, pPrinted);
                    context.EndOpiProbe();
                }
                RenderSheet(context, imposition, s, pPrinted);
                // An entry is added for every page, even an empty one, to keep the positions in
                // step with the pages of the PDF.
                m_opiPages.push_back(context.TakeOpiPictures());
                if (::EndPage(hdc) <= 0 || !PrintAbortProc(hdc, 0)) {
                    aborted = true;
                    break;
                }
                // A file per plate ends after every page; a file per sheet ends only after the
                // last plate of that sheet. Other destinations keep the document open.
                if (perSeparation || (perSheet && m + 1 == modes.size()))
                    endDocument();
            }
            if (aborted || startFailed)
                break;
        }
    }
    // Leaves no plate set, so that later drawing through RenderSheet is not separated by accident.
    m_plate = QuarnUiGdi::CSeparationDrawMode();
    // A cancelled job drops the open document and the unconverted PDF. Otherwise a document still
    // open here is the single file or the printer's job, which ends only now that all sheets are
    // in it.
    if (aborted) {
        if (inDoc)
            ::AbortDoc(hdc);
        if (postscript)
            ::DeleteFileW(output);
    } else if (inDoc) {
        endDocument();
    }

    // The main window is enabled before the dialog goes away; in the other order Windows could
    // bring another program's window to the front.
    if (pMainWnd)
        pMainWnd->EnableWindow(TRUE);
    if (dialog.m_hWnd)
        dialog.DestroyWindow();
    m_pDialog = nullptr;
    ::DeleteDC(hdc);
    if (startFailed)
        AfxMessageBox(IDS_PRINT_FAILED_TO_START);
    // A job whose file could not be finished is not reported as printed.
    else if (finishFailed)
        AfxMessageBox(IDS_PRINT_FAILED_TO_FINISH);
    return TRUE;
}
