/*
 * Serves a colour selector from a colour table. Lookups, counts and deletions go through the
 * virtual GetPalette(), so the derived manager turns them to the user palette by overriding that
 * function, and overrides AddColour as well. Saving and loading files go straight to the
 * document's table instead. A palette file is the table's own serialized form, and a menu command
 * is checked by IsOptionEnabled both when its item is drawn and again when it is run.
 */
#include "studio/colour/VnColourDlg.h"

#include "model/colour/AppPalettes.h"
#include "model/colour/ColourTableVn.h"
#include "model/colour/LinkedColour.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/settings/Configurable.h"
#include "model/undo/ColourTableEditScope.h"

#include <Common/AppUserFile.h>
#include <Common/FileName.h>
#include <Kernel/ArchiveMaps.h>

#include <QuarnGDI/colour/RGBColour.h>

#include <afxdlgs.h>

#include <memory>

using QuarnUiGdi::CColourDlg;

IMPLEMENT_DYNAMIC(CVnColourDlg, CColourDlg)
IMPLEMENT_DYNAMIC(CPaletteManagerDlg, CVnColourDlg)

namespace {

constexpr UINT kPaletteBuffer = 4096;
const wchar_t* const kPaletteFilter = L"Palette Files (*.plt)|*.plt||";

CString PalettesFolder()
{
    CString folder;
    QCAppUserFile::Instance().GetUserRegFolder(g_strKeyDirectories, L"PalettesDir", folder, TRUE);
    return folder;
}

// The palette form of a table: the table with the kernel's pointer maps open.
void SerializePalette(CColourTableVn& table, CArchive& ar)
{
    // The maps come from a shared instance, so they must be closed for this archive even when
    // Serialize throws; the exception then goes on to the handler in WritePalette or ReadPalette.
    Persist::CArchiveMaps::Instance().OpenArchive(ar);
    try {
        table.Serialize(ar);
    } catch (...) {
        Persist::CArchiveMaps::Instance().CloseArchive(ar);
        throw;
    }
    Persist::CArchiveMaps::Instance().CloseArchive(ar);
}

} // namespace

CVnColourDlg::CVnColourDlg(CVectrineDoc* pDoc, const QuarnGDI::CColour* pColour, BOOL flag, CWnd* pParent, int mode)
    : QuarnUiGdi::CColourDlg(pColour, flag != FALSE, pParent, static_cast<DWORD>(mode)), m_pDoc(pDoc)
{
}

CColourTableVn* CVnColourDlg::GetPalette() const
{
    // Null without a document, which is why each caller tests the table before using it.
    return m_pDoc != nullptr ? &m_pDoc->GetColourTable() : nullptr;
}

const QuarnGDI::CColour* CVnColourDlg::FindRGB(COLORREF colour)
{
    // The temporary serves the search alone. The pointer returned is the table's own entry, so it
    // must not be kept across a change to the table.
    return FindColour(QuarnGDI::CRGBColour(colour));
}

const QuarnGDI::CColour* CVnColourDlg::FindColour(const QuarnGDI::CColour& colour)
{
    CColourTableVn* pTable = GetPalette();
    // A missing table is folded into the not-found index, so the one test below covers both cases
    // and a null table is not dereferenced.
    const int index = pTable != nullptr ? pTable->Find(colour) : -1;
    return index >= 0 ? pTable->GetAt(index) : nullptr;
}

const QuarnGDI::CColour* CVnColourDlg::GetColourAt(int index)
{
    CColourTableVn* pTable = GetPalette();
    // Valid indices run from 0 to the count less one: with three colours, 2 gives the last one and
    // 3 gives null.
    return pTable != nullptr && index >= 0 && index < pTable->GetCount() ? pTable->GetAt(index) : nullptr;
}

int CVnColourDlg::GetCount()
{
    CColourTableVn* pTable = GetPalette();
    return pTable != nullptr ? pTable->GetCount() : 0;
}

bool CVnColourDlg::IsInPalette(const QuarnGDI::CColour& colour)
{
    return FindColour(colour) != nullptr;
}

void CVnColourDlg::AddColour(const QuarnGDI::CColour& colour)
{
    if (m_pDoc == nullptr)
        return;
    {
        const CString description = L"Add New Colour...";
        // The inner block ends the edit scope before the hint goes out, so whoever reacts to the
        // hint finds the edit already finished. The scope has to be open before Add changes the
        // table.
        CColourTableEditScope scope(*m_pDoc, const_cast<QuarnGDI::CColour*>(&colour), &description);
        m_pDoc->GetColourTable().Add(colour);
    }
    m_pDoc->BroadcastHint(DocHint::ColoursChanged);
}

void CVnColourDlg::DeleteSelected()
{
    // Works on whatever palette GetPalette() gives: in the palette manager the entry leaves the
    // user palette, while the hints still go to the document if there is one.
    CColourTableVn* pTable = GetPalette();
    const int index = GetSelectedColourIndex();
    if (pTable == nullptr || index < 0 || index >= pTable->GetCount())
        return;
    pTable->RemoveAt(index);
    if (m_pDoc != nullptr) {
        m_pDoc->BroadcastHint(DocHint::PaletteChanged);
        m_pDoc->BroadcastHint(DocHint::ColoursChanged);
    }
    RefreshPalette();
}

bool CVnColourDlg::WritePalette(const CColourTableVn& table, LPCTSTR path)
{
    CFile file;
    // modeCreate truncates an existing file as it opens, and shareExclusive keeps others out until
    // it is closed.
    if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive))
        return false;
    try {
        CArchive ar(&file, CArchive::store, kPaletteBuffer);
        // The cast is needed because one non-const Serialize serves both directions; this archive
        // was made for storing.
        SerializePalette(const_cast<CColourTableVn&>(table), ar);
        // Closing the archive flushes its buffer into the file, so it must come before the file's
        // own close. A flush that fails, on a full disk for example, throws here and becomes a
        // false result.
        ar.Close();
        file.Close();
        return true;
    } catch (CException* e) {
        // MFC throws these exceptions by pointer, and a handler that does not rethrow has to
        // delete them.
        e->Delete();
        return false;
    }
}

bool CVnColourDlg::ReadPalette(CColourTableVn& table, LPCTSTR path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    // Read into a copy first: a file that is no palette leaves the table as it was.
    CColourTableVn read;
    try {
        CArchive ar(&file, CArchive::load, kPaletteBuffer);
        ar.m_strFileName = file.GetFilePath();
        SerializePalette(read, ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    table = read;
    return true;
}

void CVnColourDlg::SavePaletteFile()
{
    if (m_pDoc == nullptr)
        return;
    const CString proposed = QCFileName::GetName(m_pDoc->GetPathName()) + L".plt";
    CFileDialog dialog(FALSE, L"plt", proposed, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING, kPaletteFilter, this);
    dialog.m_ofn.lpstrTitle = L"Save Palette";
    // lpstrInitialDir holds just a pointer, so this string must stay alive until DoModal has
    // returned.
    const CString folder = PalettesFolder();
    if (!folder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK)
        return;
    // The document palette, whichever palette the dialog shows.
    if (WritePalette(m_pDoc->GetColourTable(), dialog.GetPathName()))
        m_pDoc->BroadcastHint(DocHint::PaletteChanged);
}

void CVnColourDlg::LoadPaletteFile()
{
    if (m_pDoc == nullptr)
        return;
    CFileDialog dialog(TRUE, L"plt", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING, kPaletteFilter, this);
    dialog.m_ofn.lpstrTitle = L"Load Palette";
    const CString folder = PalettesFolder();
    if (!folder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK)
        return;
    // The file replaces the whole document table and is not merged into it. A failed read returns
    // before the hints and the refresh.
    if (!ReadPalette(m_pDoc->GetColourTable(), dialog.GetPathName()))
        return;
    m_pDoc->BroadcastHint(DocHint::PaletteChanged);
    m_pDoc->BroadcastHint(DocHint::ColoursChanged);
    RefreshPalette();
}

void CVnColourDlg::ShowHelp()
{
    // The help topic of the colour selector, by context number.
    AfxGetApp()->WinHelp(65, 1);
}

bool CVnColourDlg::IsOptionEnabled(UINT command) const
{
    // Adding needs page 0 and the palette commands need page 1, so no command is enabled on both.
    // An id outside the list is disabled.
    switch (command) {
    case IdAddToPalette:
    case IdAddLinked: return GetActivePage() == 0;
    case IdDelete:
    case IdSavePalette:
    case IdLoadPalette: return GetActivePage() == 1;
    default: return false;
    }
}

void CVnColourDlg::RunOption(UINT command)
{
    // RunOption is public, so a command may arrive that the active page does not allow: IdDelete
    // on page 0 is dropped here. So is the 0 that a dismissed menu returns.
    if (!IsOptionEnabled(command))
        return;
    switch (command) {
    case IdSavePalette: OnSavePalette(); break;
    case IdAddToPalette: OnAddToPalette(); break;
    case IdAddLinked: AddLinkedColour(); break;
    case IdLoadPalette: OnLoadPalette(); break;
    case IdDelete: OnDeleteFromPalette(); break;
    default: break;
    }
}

void CVnColourDlg::ShowOptionsMenu()
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    const struct {
        UINT id;
        const wchar_t* text;
    } items[] = { { IdAddToPalette, L"Add to Palette" }, { IdAddLinked, L"Add to Palette (Linked)" },
                  { IdDelete, L"&Delete From Palette" }, { 0, nullptr },
                  { IdLoadPalette, L"&Load Palette..." }, { IdSavePalette, L"Save Palette As..." } };
    for (const auto& item : items) {
        // An id of 0 marks the separator in the list above.
        if (item.id == 0)
            menu.AppendMenu(MF_SEPARATOR);
        else
            menu.AppendMenu(MF_STRING | (IsOptionEnabled(item.id) ? MF_ENABLED : MF_GRAYED), item.id, item.text);
    }
    const CRect button = GetOptionsButtonRect();
    // With TPM_RETURNCMD and TPM_NONOTIFY the choice comes back as the return value and no
    // WM_COMMAND is sent, so RunOption below is what carries it out.
    const UINT chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY, button.left,
                                            button.bottom, this);
    RunOption(chosen);
}

void CVnColourDlg::AddLinkedColour()
{
    if (GetColour() == nullptr)
        return;
    CLinkedColour linked(GetColour());
    const CString name = GetNameText();
    if (!name.IsEmpty())
        linked.SetName(name);
    // The name is set before this test, so the search compares the colour exactly as it would be
    // added. Both calls are virtual and therefore use the same palette in the manager too.
    if (IsInPalette(linked))
        ShowColourInPaletteWarning();
    else
        AddColour(linked);
    RefreshPalette();
}

CPaletteManagerDlg::CPaletteManagerDlg(CVectrineDoc* pDoc, BOOL flag, CWnd* pParent) : CVnColourDlg(pDoc, nullptr, flag, pParent, 1) {}

CColourTableVn* CPaletteManagerDlg::GetPalette() const
{
    return GetAppPalettes().GetCurrentPalette();
}

void CPaletteManagerDlg::AddColour(const QuarnGDI::CColour& colour)
{
    // A document is required even though the colour goes into the user palette, because the edit
    // scope is built on a document.
    if (GetDocument() == nullptr)
        return;
    const CString description = L"Add New Colour...";
    CColourTableEditScope scope(*GetDocument(), const_cast<QuarnGDI::CColour*>(&colour), &description);
    GetAppPalettes().GetCurrentPalette()->Add(colour);
}
