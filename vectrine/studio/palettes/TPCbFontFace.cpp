/*
 * Lists the installed TrueType faces in an owner-drawn combo and answers the character set and
 * pitch of the selected one. FillFaces enumerates the fonts, and the callback hands each to
 * AddFace, which filters it and ties a heap record to its list item. The combo does not free those
 * records, so FreeRecords has to run before the list is emptied or its window goes. m_listed
 * serves only during a fill, to drop repeated names.
 */
#include "studio/palettes/TPCbFontFace.h"

#include <cwchar>

// Not in the window layer's headers yet.
#ifndef WM_FONTCHANGE
#define WM_FONTCHANGE 0x001D
#endif

IMPLEMENT_DYNAMIC(CTPCbFontFace, CTPComboBox)

BEGIN_MESSAGE_MAP(CTPCbFontFace, CTPComboBox)
    ON_WM_DESTROY()
    ON_MESSAGE(WM_FONTCHANGE, &CTPCbFontFace::OnFontChange)
END_MESSAGE_MAP()

namespace {

constexpr BYTE kMacCharSet = 77;
constexpr int kDbcsEnabledMetric = 42;  // SM_DBCSENABLED

int CALLBACK AddFaceProc(const LOGFONTW* pFont, const TEXTMETRICW*, DWORD fontType, LPARAM lParam)
{
    reinterpret_cast<CTPCbFontFace*>(lParam)->AddFace(*pFont, fontType);
    return 1;
}

} // namespace

CTPCbFontFace::CTPCbFontFace(int itemHeight, int hostKind) : CTPComboBox(hostKind), m_itemHeight(itemHeight)
{
    m_listed.InitHashTable(311);
}

CTPCbFontFace::~CTPCbFontFace()
{
    // For an object destroyed while its window still exists: after this destructor, messages no
    // longer reach this class's OnDestroy.
    if (GetSafeHwnd())
        FreeRecords();
}

BOOL CTPCbFontFace::Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id)
{
    style |= WS_VSCROLL | WS_TABSTOP | CBS_HASSTRINGS | CBS_SORT | CBS_AUTOHSCROLL | CBS_OWNERDRAWFIXED | CBS_DROPDOWN;
    if (!CComboBox::Create(style, rect, pParent, id))
        return FALSE;
    LimitText(32);
    SetFont(GetComboFont(), TRUE);
    FillFaces();
    return TRUE;
}

void CTPCbFontFace::FreeRecords()
{
    for (int i = 0; i < GetCount(); ++i) {
        delete static_cast<FontFaceRecord*>(GetItemDataPtr(i));
        // Cleared so that a later run over the same items deletes nothing twice.
        SetItemDataPtr(i, nullptr);
    }
}

void CTPCbFontFace::FillFaces()
{
    // Kept because ResetContent clears the edit field along with the list.
    CString text;
    GetWindowText(text);
    FreeRecords();
    ResetContent();
    CClientDC screen(static_cast<CWnd*>(nullptr));
    LOGFONTW font {};
    font.lfCharSet = DEFAULT_CHARSET;
    // The callback returns 1 to go on, so any other result means the enumeration did not work and
    // the older call is tried. Faces already added are skipped through m_listed.
    if (::EnumFontFamiliesExW(screen.GetSafeHdc(), &font, AddFaceProc, reinterpret_cast<LPARAM>(this), 0) != 1)
        ::EnumFontFamiliesW(screen.GetSafeHdc(), nullptr, AddFaceProc, reinterpret_cast<LPARAM>(this));
    SetText(text, true);
    m_listed.RemoveAll();
}

void CTPCbFontFace::AddFace(const LOGFONTW& font, DWORD fontType)
{
    if (font.lfCharSet == kMacCharSet || !(fontType & TRUETYPE_FONTTYPE))
        return;
    // On these systems a leading @ marks the variant of a face for vertical writing.
    if (::GetSystemMetrics(kDbcsEnabledMetric) && font.lfFaceName[0] == L'@')
        return;
    void* pFound = nullptr;
    // With DEFAULT_CHARSET a face can be reported once for each character set it supports. The
    // first report wins, and its charSet is what GetCharSet answers later.
    if (m_listed.Lookup(font.lfFaceName, pFound))
        return;
    auto* pRecord = new FontFaceRecord;
    std::wcsncpy(pRecord->faceName, font.lfFaceName, 31);
    pRecord->fontType = fontType;
    pRecord->charSet = font.lfCharSet;
    pRecord->pitchAndFamily = font.lfPitchAndFamily;
    const int index = AddString(pRecord->faceName);
    // Covers both CB_ERR (-1) and CB_ERRSPACE (-2). No item took the record, so it is freed here.
    if (index < 0) {
        delete pRecord;
        return;
    }
    SetItemDataPtr(index, pRecord);
    m_listed.SetAt(pRecord->faceName, pRecord);
}

void CTPCbFontFace::SetFaceText(LPCTSTR face, bool valid)
{
    // An update from outside must not overwrite what the user is typing.
    if (HasFocus())
        return;
    SetText(valid ? face : L"", true);
}

bool CTPCbFontFace::GetFaceText(CString& face)
{
    GetText(face);
    // Typed text may belong to no selected item; it is passed through SetText and read again, so
    // the answer is what the box then holds.
    if (GetCurSel() == CB_ERR) {
        SetText(face, false);
        GetText(face);
    }
    return !face.IsEmpty();
}

const FontFaceRecord* CTPCbFontFace::SelectedRecord() const
{
    const int selected = GetCurSel();
    return selected == CB_ERR ? nullptr : static_cast<const FontFaceRecord*>(GetItemDataPtr(selected));
}

BYTE CTPCbFontFace::GetCharSet() const
{
    const FontFaceRecord* pRecord = SelectedRecord();
    return pRecord ? pRecord->charSet : BYTE(DEFAULT_CHARSET);
}

BYTE CTPCbFontFace::GetPitchAndFamily() const
{
    const FontFaceRecord* pRecord = SelectedRecord();
    return pRecord ? pRecord->pitchAndFamily : 0;
}

void CTPCbFontFace::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    CRect window;
    GetWindowRect(&window);
    lpMeasureItemStruct->itemWidth = static_cast<UINT>(window.Width());
    lpMeasureItemStruct->itemHeight = static_cast<UINT>(m_itemHeight);
}

void CTPCbFontFace::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const int saved = pDC->SaveDC();
    CRect rect(lpDrawItemStruct->rcItem);
    if (lpDrawItemStruct->itemState & ODS_FOCUS)
        pDC->DrawFocusRect(rect);
    const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    pDC->FillSolidRect(rect, selected ? ::GetSysColor(COLOR_HIGHLIGHT) : pDC->GetBkColor());
    if (selected)
        pDC->SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
    pDC->SetBkMode(TRANSPARENT);
    pDC->SelectObject(GetFont());
    // itemID is -1 when there is no item to draw, as in an empty box; then only the background is
    // painted.
    if (static_cast<int>(lpDrawItemStruct->itemID) >= 0) {
        CString text;
        GetLBText(static_cast<int>(lpDrawItemStruct->itemID), text);
        pDC->TextOut(rect.left + 2, rect.top, text);
    }
    pDC->RestoreDC(saved);
}

int CTPCbFontFace::CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct)
{
    if (lpCompareItemStruct->itemID1 == lpCompareItemStruct->itemID2)
        return 0;
    CString first, second;
    GetLBText(static_cast<int>(lpCompareItemStruct->itemID1), first);
    GetLBText(static_cast<int>(lpCompareItemStruct->itemID2), second);
    return first.Compare(second);
}

void CTPCbFontFace::OnDestroy()
{
    // Done while the list still exists, since the records are reached only through its items.
    FreeRecords();
    CTPComboBox::OnDestroy();
}

LRESULT CTPCbFontFace::OnFontChange(WPARAM, LPARAM)
{
    FillFaces();
    return 0;
}
