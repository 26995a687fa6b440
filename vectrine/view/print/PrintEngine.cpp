#include "view/print/PrintEngine.h"

#include "core/VectrineDoc.h"
#include "core/document/Spread.h"
#include "core/document/VnDocModel.h"
#include "objects/BaseDo.h"
#include "view/Selection.h"
#include "dialogs/PrintPropertySheet.h"
#include "view/PrintRenderer.h"
#include "view/VnDocPrintInfo.h"
#include "view/print/MappedRender.h"
#include "view/print/PrintingDialog.h"

#include <Vectrine/PrintRes.h>

#include <Common/AppRegistry.h>
#include <QuarnGDI/PrinterRC.h>
#include <QuarnGDI/RenderContextStack.h>
#include <QuarnUiGdi/Imposition.h>
#include <QuarnUiGdi/PageMarksHelper.h>

#include <afxdlgs.h>
#include <vngdi_print.h>
#include <vnpath.h>
#include <vnprocess.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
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
constexpr DWORD kPostscriptWait = 120000;

BOOL CALLBACK PrintAbortProc(HDC, int)
{
    // Keep the program painting while the job runs, and let the Cancel
    // button be pressed.
    MSG msg;
    while (!CPrintingDialog::IsCancelled() && ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (CWinThread* pThread = AfxGetThread()) {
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
    const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    folder = path.Left(slash + 1);
    name = path.Mid(slash + 1);
}

CString WithoutExtension(const CString& name, CString& extension)
{
    const int dot = name.ReverseFind(L'.');
    if (dot <= 0) {
        extension.Empty();
        return name;
    }
    extension = name.Mid(dot);
    return name.Left(dot);
}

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
        for (const int number : sheet.GetPageNumbers())
            imposition.ImposePage(number - 1);
        break;
    case CPrintPropertySheet::RangeSelection: {
        CVectrineDoc* pDoc = GetPrintDocument();
        if (!pSelection || !pDoc || pSelection->GetCount() == 0)
            break;
        const int spreadId = pSelection->GetSpreadIndex();
        if (spreadId < 0 || spreadId >= pDoc->GetSpreadCount())
            break;
        CSpread* pSpread = pDoc->GetSpread(spreadId);
        const int firstPageId = pDoc->GetDocModel().GetFirstPageIdForSpreadId(spreadId);
        for (int page = 0; page < pSpread->GetPageCount(); ++page) {
            const CRect pageRect = pSpread->GetPageRect(page);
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

void CPrintEngine::RenderSheet(QuarnGDI::CPrinterRC& context, QuarnUiGdi::CImposition& imposition, int sheet,
                               CSelection* pSelection)
{
    CVectrineDoc* pDoc = GetPrintDocument();
    if (!pDoc)
        return;
    const QuarnUiGdi::CPageMarksHelper marks(pDoc->GetPrintInfo());
    // Each page maps from its spread onto its place on the sheet.
    std::vector<CPrintRenderer::Placement> placements;
    for (const QuarnUiGdi::CPagePlacement& page : imposition.GetPagePlacements(sheet)) {
        if (page.spreadId < 0 || page.spreadId >= pDoc->GetSpreadCount() || page.pageRect.IsRectEmpty())
            continue;
        placements.push_back({ page.pageRect, page.spreadId, Q2DLtGeneral(page.sheetRect, page.pageRect) });
    }
    auto draw = [&](QuarnGDI::CRenderContextStack& stack) {
        marks.Draw(stack, imposition, sheet, QuarnUiGdi::CPageMarksHelper::ModeCropMarks);
        marks.Draw(stack, imposition, sheet, QuarnUiGdi::CPageMarksHelper::ModeRegistration);
        CPrintRenderer renderer(placements, *pDoc, pSelection);
        renderer.Render(&stack);
    };
    if (m_plate.IsNone()) {
        QuarnGDI::CRenderContextStack stack(&context);
        draw(stack);
        return;
    }
    // A plate: each colour becomes the grey of its ink on the plate.
    QuarnGDI::CRenderContextStack stack(&context);
    const QuarnUiGdi::CSeparationDrawMode plate = m_plate;
    RenderMapped(stack, imposition.GetPrinterArea(), kPlateDpi, [&](COLORREF colour) { return plate.Separate(colour); },
                 draw);
}

BOOL CPrintEngine::SetupPostscript(QuarnGDI::CPrinterRC& context, CPrintPropertySheet&)
{
    context.SetFlags(context.GetFlags() | 1);
    const QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    CString folder = registry.GetString(L"Directories", L"REQUIRED_FILES", L"");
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
    const CString filter = bPostscript ? PrintText(IDS_PRINT_FILTER_PS) + PrintText(IDS_PRINT_FILTER_EPS) + L"|"
                                       : CString(L"PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*||");
    // The document's name is proposed, with the output's extension.
    CString proposed;
    if (CVectrineDoc* pDoc = GetPrintDocument()) {
        CString extension;
        proposed = WithoutExtension(pDoc->GetTitle(), extension);
        if (!IsPlainFileName(proposed))
            proposed.Empty();
        if (!proposed.IsEmpty())
            proposed += bPostscript ? L".ps" : L".pdf";
    }
    CFileDialog dialog(FALSE, bPostscript ? L"ps" : L"pdf", proposed.IsEmpty() ? nullptr : proposed.GetString(),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, AfxGetMainWnd());
    const CString title = PrintText(IDS_PRINT_TO_FILE_TITLE);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    path = dialog.GetPathName();
    return !path.IsEmpty();
}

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

CString CPrintEngine::GetSeparationFileName(const CString& path, const QuarnUiGdi::CSeparationDrawMode& mode)
{
    CString folder, name, extension;
    SplitPath(path, folder, name);
    const CString stem = WithoutExtension(name, extension);
    CString renamed;
    renamed.Format(PrintText(IDS_PRINT_SEPARATION_FILE), stem.GetString(), mode.GetName().GetString());
    return InFolderOf(path, renamed + extension);
}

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
    int dots = 0;
    while (dots < result.GetLength() && result[dots] == L'.')
        ++dots;
    if (dots > 0)
        result = CString(L'_', dots) + result.Mid(dots);
    if (result.IsEmpty())
        result = L"_";
    return result;
}

void CPrintEngine::ShowProgress(LPCTSTR text)
{
    m_progress.Add(text);
    if (m_pDialog && m_pDialog->m_hWnd)
        m_pDialog->SetProgress(text);
}

CString CPrintEngine::GetEpsPageFileName(const CString& path, int page)
{
    CString folder, name, extension;
    SplitPath(path, folder, name);
    const CString stem = WithoutExtension(name, extension);
    CString renamed;
    renamed.Format(PrintText(IDS_PRINT_EPS_PAGE_FILE), stem.GetString(), page);
    return InFolderOf(path, renamed + extension);
}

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
    const std::streamoff headerSize = headerFile.tellg();
    if (headerSize <= 0 || headerSize > kHeaderLimit)
        return FALSE;
    headerFile.seekg(0);
    std::string header(static_cast<size_t>(headerSize), '\0');
    if (!headerFile.read(header.data(), headerSize))
        return FALSE;
    if (header.back() != '\n')
        header += '\n';

    const std::string native = VnToNativePath(target.GetString(), false);
    std::string text;
    {
        std::ifstream in(native, std::ios::binary);
        if (!in)
            return FALSE;
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The prolog goes after the header comments, or after the first line
    // of a file without them.
    size_t at = std::string::npos;
    const size_t comments = text.find("\n%%EndComments");
    if (comments != std::string::npos)
        at = text.find('\n', comments + 1);
    if (at == std::string::npos)
        at = text.find('\n');
    if (at == std::string::npos)
        return FALSE;
    text.insert(at + 1, header);
    const std::string temporary = native + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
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

BOOL CPrintEngine::FinishPostscript(const CString& pdfPath, const CString& target, int pages)
{
    CString extension;
    WithoutExtension(target, extension);
    const bool eps = extension.CompareNoCase(L".eps") == 0;
    // EPS holds one page: several pages give one file each.
    std::vector<std::pair<int, CString>> outputs;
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
    }
    ::DeleteFileW(pdfPath);
    if (!ok)
        for (const auto& output : outputs)
            ::DeleteFileW(output.second);
    return ok;
}

BOOL CPrintEngine::Print(CPrintPropertySheet& sheet, CSelection* pSelection)
{
    m_progress.RemoveAll();
    CVectrineDoc* pDoc = GetPrintDocument();
    if (!pDoc)
        return TRUE;
    sheet.MakeCurrentPrinter();
    sheet.StoreInPrintInfo(pDoc->GetPrintInfo());

    HDC hdc = sheet.CreatePrinterDC();
    if (!hdc)
        return TRUE;
    const QuarnUiGdi::CPrinterPaper paper = QuarnUiGdi::CPrinterPaper::FromDC(hdc, kPrintUnitsPerInch);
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
    const bool postscript = sheet.IsPostscriptPrinter() && destination != CPrintPropertySheet::ToPrinter;
    CString path, destinationText;
    if (destination != CPrintPropertySheet::ToPrinter) {
        if (!AskPrintFile(path, postscript)) {
            ::DeleteDC(hdc);
            return TRUE;
        }
        destinationText.Format(PrintText(IDS_PRINT_TO_FILE), path.GetString());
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
    if (pMainWnd)
        pMainWnd->EnableWindow(FALSE);
    CPrintingDialog dialog(pMainWnd);
    m_pDialog = &dialog;
    if (dialog.Create(pMainWnd)) {
        dialog.SetTexts(jobName, sheet.GetPrinterName(), destinationText);
        dialog.ShowWindow(SW_SHOW);
    }

    // Sheets in order: every one, or every other for odd or even sheets
    // only (sheet 0 is the first, odd, sheet), backwards when reversed.
    const int step = sheet.GetSheets() == CPrintPropertySheet::SheetsAll ? 1 : 2;
    const int firstSheet = sheet.GetSheets() == CPrintPropertySheet::SheetsEven ? 1 : 0;
    std::vector<int> order;
    for (int s = firstSheet; s < sheets; s += step)
        order.push_back(s);
    if (sheet.IsReverse())
        std::reverse(order.begin(), order.end());

    bool inDoc = false, aborted = false, startFailed = false, finishFailed = false;
    int pagesInDoc = 0;
    CString output, target;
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
    for (int copy = 0; copy < copies && !aborted && !startFailed; ++copy) {
        for (const int s : order) {
            const std::vector<QuarnUiGdi::CSeparationDrawMode> modes = imposition.GetSeparationRange(s);
            for (size_t m = 0; m < modes.size() && !aborted && !startFailed; ++m) {
                const QuarnUiGdi::CSeparationDrawMode& mode = modes[m];
                m_plate = mode;
                const bool perSheet = destination == CPrintPropertySheet::ToFilePerSheet;
                const bool perSeparation = destination == CPrintPropertySheet::ToFilePerSeparation;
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
                RenderSheet(context, imposition, s,
                            sheet.GetRangeType() == CPrintPropertySheet::RangeSelection ? pSelection : nullptr);
                if (::EndPage(hdc) <= 0 || !PrintAbortProc(hdc, 0)) {
                    aborted = true;
                    break;
                }
                if (perSeparation || (perSheet && m + 1 == modes.size()))
                    endDocument();
            }
            if (aborted || startFailed)
                break;
        }
    }
    m_plate = QuarnUiGdi::CSeparationDrawMode();
    if (aborted) {
        if (inDoc)
            ::AbortDoc(hdc);
        if (postscript)
            ::DeleteFileW(output);
    } else if (inDoc) {
        endDocument();
    }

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
