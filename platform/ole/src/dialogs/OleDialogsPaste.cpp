// Paste Special: the entries the caller offers that the source's data
// really holds, for pasting and for linking, and the one chosen.
#include "OleDialogs.h"
#include <windows.h>
#include <algorithm>
#include <atomic>
#include <cstring>

using namespace oleimpl;

namespace pastedlg {

// Shows the Paste Special dialog and reports which of the caller's entries was chosen, and whether
// to paste or to link. OleUIPasteSpecialW checks the structure, takes the clipboard's data object
// if none was given, reads the source's name and sorts the entries the source can serve into a
// paste list and a link list. An installed callback or the dialog then picks the mode and the
// entry, and the choice is written back only on OLEUI_OK. Both lists hold indices into the
// caller's arrPasteEntries, so that array must not change during the run.
constexpr int kNoId = -1;

// While this is set, the callback makes the choice and no window is opened.
std::atomic<VN_PASTESPECIAL_ANSWER> g_pasteAnswer { nullptr };

CLIPFORMAT Format(LPCWSTR name) { return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(name)); }

// A zero aspect or tymed from a caller's entry is read as content and global memory, as a query
// with zero there would name nothing. Only S_OK counts: S_FALSE is a success code too, but not a
// yes.
bool Offers(IDataObject *pData, CLIPFORMAT cf, DWORD tymed, DWORD aspect = DVASPECT_CONTENT)
{
    FORMATETC fmt = { cf, nullptr, aspect ? aspect : static_cast<DWORD>(DVASPECT_CONTENT), -1, tymed ? tymed : static_cast<DWORD>(TYMED_HGLOBAL) };
    return pData->QueryGetData(&fmt) == S_OK;
}

// An entry's format is there; an embedded object may come as the source's
// own storage ("Embed Source") too.
bool EntryOffered(IDataObject *pData, const OLEUIPASTEENTRYW &entry)
{
    const FORMATETC &f = entry.fmtetc;
    if (Offers(pData, f.cfFormat, f.tymed, f.dwAspect)) return true;
    // Registered on the first call that gets this far and kept, since the id of a name does not
    // change while the process runs.
    static const CLIPFORMAT cfEmbedded = Format(L"Embedded Object");
    static const CLIPFORMAT cfEmbedSource = Format(L"Embed Source");
    if (f.cfFormat == cfEmbedded || f.cfFormat == cfEmbedSource)
        return Offers(pData, cfEmbedded, TYMED_ISTORAGE) || Offers(pData, cfEmbedSource, TYMED_ISTORAGE);
    return false;
}

// Bit n of the flags names arrLinkTypes[n]: flags of 4 ask for the type at index 2 alone, while
// OLEUIPASTE_LINKANYTYPE asks for each in turn. One type that the source offers is enough. A null
// array counts as no types.
bool LinkOffered(IDataObject *pData, const OLEUIPASTESPECIALW &ps, DWORD flags)
{
    const int nTypes = std::clamp(ps.arrLinkTypes ? ps.cLinkTypes : 0, 0, PS_MAXLINKTYPES);
    for (int n = 0; n < nTypes; ++n) {
        const bool named = (flags & OLEUIPASTE_LINKANYTYPE) || (flags & (1u << n));
        if (named && Offers(pData, static_cast<CLIPFORMAT>(ps.arrLinkTypes[n]), TYMED_ISTREAM | TYMED_HGLOBAL)) return true;
    }
    return false;
}

// State of one run, on the stack of OleUIPasteSpecialW. pData is borrowed from the caller's
// structure and is not released here. The value in selected is an entry index, not a place in one
// of the lists.
struct PasteState {
    LPOLEUIPASTESPECIALW ps;
    IDataObject *pData;
    std::wstring source;      // the source's name as shown
    std::wstring typeName;    // "%s" in the entries' texts
    std::vector<int> pasteList, linkList;
    bool link = false;
    int selected = -1;        // an index into arrPasteEntries
};

// What the source says of itself in its object descriptor: its full user
// type name and its extent. Read within the memory's bounds.
void ReadDescriptor(PasteState &st)
{
    FORMATETC fmt = { Format(L"Object Descriptor"), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    STGMEDIUM medium {};
    // A source without a descriptor is no error; the type name stays empty and the callers show a
    // stand-by word.
    if (st.pData->GetData(&fmt, &medium) != S_OK) return;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        const SIZE_T cb = GlobalSize(medium.hGlobal);
        const auto *p = static_cast<const BYTE *>(GlobalLock(medium.hGlobal));
        if (p && cb >= sizeof(OBJECTDESCRIPTOR)) {
            OBJECTDESCRIPTOR od;
            memcpy(&od, p, sizeof(od));
            // Stored in the caller's structure at once, so the extent is there even if the run is
            // cancelled later.
            st.ps->sizel = od.sizel;
            // The offset counts bytes from the start of the block and comes from the source, so it
            // must lie behind the fixed part and inside the block.
            if (od.dwFullUserTypeName >= sizeof(OBJECTDESCRIPTOR) && od.dwFullUserTypeName < cb) {
                // Counts the whole characters left in the block: 100 bytes with the name at offset
                // 52 leave 48 bytes, so 24 characters. A name without an end stops there, or at
                // 256 characters.
                const size_t nMax = (cb - od.dwFullUserTypeName) / sizeof(wchar_t);
                std::wstring name;
                for (size_t i = 0; i < nMax && name.size() < 256; ++i) {
                    wchar_t ch;
                    // Copied byte by byte because the offset need not be aligned for wchar_t.
                    memcpy(&ch, p + od.dwFullUserTypeName + i * sizeof(wchar_t), sizeof(ch));
                    if (ch == 0) break;
                    name += ch;
                }
                st.typeName = name;
            }
        }
        if (p) GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
}

// Sorts the entries by their flags. With none of the link bits an entry can only be pasted; with
// link bits it can be linked, and pasted as well if OLEUIPASTE_PASTE is set. So flags of 0 lead to
// the paste list, 1 to the link list, and OLEUIPASTE_PASTE | 1 to both, as far as the source
// offers the data.
void BuildLists(PasteState &st)
{
    const OLEUIPASTESPECIALW &ps = *st.ps;
    std::vector<CLIPFORMAT> pasteSeen, linkSeen;
    for (int i = 0; i < ps.cPasteEntries; ++i) {
        const OLEUIPASTEENTRYW &e = ps.arrPasteEntries[i];
        const DWORD linkBits = e.dwFlags & (OLEUIPASTE_LINKANYTYPE | 0xFF);
        // The first entry of a format stands for it; later ones are the same choice.
        if ((linkBits == 0 || (e.dwFlags & OLEUIPASTE_PASTE)) && EntryOffered(st.pData, e) &&
            std::find(pasteSeen.begin(), pasteSeen.end(), e.fmtetc.cfFormat) == pasteSeen.end()) {
            st.pasteList.push_back(i);
            // Noted only once the entry is listed, so an entry the source cannot serve does not
            // block a later one of the same format with another medium.
            pasteSeen.push_back(e.fmtetc.cfFormat);
        }
        if (linkBits != 0 && LinkOffered(st.pData, ps, e.dwFlags) &&
            std::find(linkSeen.begin(), linkSeen.end(), e.fmtetc.cfFormat) == linkSeen.end()) {
            st.linkList.push_back(i);
            linkSeen.push_back(e.fmtetc.cfFormat);
        }
    }
    // The caller's wish for Paste Link holds only if something can be linked. Where linking is all
    // there is, it is switched on unasked.
    st.link = (ps.dwFlags & PSF_SELECTPASTELINK) && !st.linkList.empty();
    if (st.pasteList.empty() && !st.linkList.empty()) st.link = true;
    const std::vector<int> &list = st.link ? st.linkList : st.pasteList;
    // The caller's order decides the default: the first entry listed is the one selected.
    st.selected = list.empty() ? -1 : list.front();
}

const std::vector<int> &CurrentList(const PasteState &st) { return st.link ? st.linkList : st.pasteList; }

std::wstring EntryText(const PasteState &st, int i)
{
    return FormatWithName(st.ps->arrPasteEntries[i].lpstrFormatName, st.typeName.empty() ? L"Object" : st.typeName);
}

// --- the dialog -------------------------------------------------------------

void ShowResult(HWND hDlg, const PasteState &st)
{
    std::wstring text;
    if (st.selected >= 0)
        text = FormatWithName(st.ps->arrPasteEntries[st.selected].lpstrResultText, st.typeName.empty() ? L"Object" : st.typeName);
    SetDlgItemTextW(hDlg, IDC_PS_RESULTTEXT, text.c_str());
    EnableWindow(GetDlgItem(hDlg, IDOK), st.selected >= 0);
}

// Refills the list box for the present mode and carries the selection over by format. If paste
// entry 2 was selected and link entry 5 has the same format, entry 5 becomes the selection;
// without a match the first line does.
void FillList(HWND hDlg, PasteState &st)
{
    HWND hList = GetDlgItem(hDlg, IDC_PS_PASTELIST);
    SendMessageW(hList, LB_RESETCONTENT, 0, 0);
    const std::vector<int> &list = CurrentList(st);
    int sel = list.empty() ? -1 : 0;
    for (size_t n = 0; n < list.size(); ++n) {
        const std::wstring text = EntryText(st, list[n]);
        const auto pos = SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageW(hList, LB_SETITEMDATA, static_cast<WPARAM>(pos), list[n]);
        // The same format stays chosen across Paste and Paste Link.
        if (st.selected >= 0 && st.ps->arrPasteEntries[list[n]].fmtetc.cfFormat == st.ps->arrPasteEntries[st.selected].fmtetc.cfFormat)
            sel = static_cast<int>(n);
    }
    // Set only after the loop, which compares each line with the old selection.
    st.selected = sel < 0 ? -1 : list[sel];
    SendMessageW(hList, LB_SETCURSEL, static_cast<WPARAM>(sel), 0);
    CheckRadioButton(hDlg, IDC_PS_PASTE, IDC_PS_PASTELINK, st.link ? IDC_PS_PASTELINK : IDC_PS_PASTE);
    ShowResult(hDlg, st);
}

// Built once and kept for later runs. The list box has no LBS_SORT, so line n stays list[n];
// PasteDlgProc depends on that when it turns a line into an entry.
const DialogTemplateWriter &PasteTemplate()
{
    static const DialogTemplateWriter tpl = [] {
        DialogTemplateWriter t(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 294, 152, L"Paste Special");
        using W = DialogTemplateWriter;
        t.Add(W::Static, SS_LEFT, 6, 9, 40, 8, kNoId, L"Source:");
        t.Add(W::Static, SS_LEFT | SS_NOPREFIX, 50, 9, 180, 8, IDC_PS_SOURCETEXT);
        t.Add(W::Button, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 6, 38, 58, 10, IDC_PS_PASTE, L"&Paste");
        t.Add(W::Button, BS_AUTORADIOBUTTON, 6, 62, 58, 10, IDC_PS_PASTELINK, L"Paste &Link");
        t.Add(W::Static, SS_LEFT, 70, 24, 30, 8, kNoId, L"&As:");
        t.Add(W::ListBox, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 70, 36, 160, 60, IDC_PS_PASTELIST);
        t.Add(W::Static, SS_LEFT, 6, 106, 40, 8, kNoId, L"Result");
        t.Add(W::Static, SS_LEFT | SS_NOPREFIX, 50, 106, 180, 36, IDC_PS_RESULTTEXT);
        t.Add(W::Button, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 238, 6, 50, 14, IDOK, L"OK");
        t.Add(W::Button, BS_PUSHBUTTON | WS_TABSTOP, 238, 24, 50, 14, IDCANCEL, L"Cancel");
        return t;
    }();
    return tpl;
}

// Works on the PasteState that WM_INITDIALOG brings and DWLP_USER keeps; earlier messages find
// null and are left to the default handling. The caller's hook runs first on later messages and
// ends their handling with a nonzero answer.
INT_PTR CALLBACK PasteDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *st = reinterpret_cast<PasteState *>(GetWindowLongPtrW(hDlg, DWLP_USER));
    if (message == WM_INITDIALOG) {
        st = reinterpret_cast<PasteState *>(lParam);
        SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
        if (st->ps->lpszCaption) SetWindowTextW(hDlg, st->ps->lpszCaption);
        SetDlgItemTextW(hDlg, IDC_PS_SOURCETEXT, st->source.c_str());
        // A mode without entries cannot be picked, so a switch of mode finds a list to show.
        EnableWindow(GetDlgItem(hDlg, IDC_PS_PASTE), !st->pasteList.empty());
        EnableWindow(GetDlgItem(hDlg, IDC_PS_PASTELINK), !st->linkList.empty());
        FillList(hDlg, *st);
        SetFocus(GetDlgItem(hDlg, IDC_PS_PASTELIST));
        if (st->ps->lpfnHook) st->ps->lpfnHook(hDlg, message, wParam, reinterpret_cast<LPARAM>(st->ps));
        return FALSE;
    }
    if (st == nullptr) return FALSE;
    if (st->ps->lpfnHook && st->ps->lpfnHook(hDlg, message, wParam, lParam)) return TRUE;
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDC_PS_PASTE:
    case IDC_PS_PASTELINK:
        if (code == BN_CLICKED) {
            const bool link = id == IDC_PS_PASTELINK;
            // A click on the mode already in use changes nothing and keeps the selected line.
            if (link != st->link && !(link ? st->linkList : st->pasteList).empty()) {
                st->link = link;
                FillList(hDlg, *st);
            }
        }
        return TRUE;
    case IDC_PS_PASTELIST:
        if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
            const auto pos = SendMessageW(GetDlgItem(hDlg, IDC_PS_PASTELIST), LB_GETCURSEL, 0, 0);
            const std::vector<int> &list = CurrentList(*st);
            // With no line selected the position is negative, and the selection becomes -1, which
            // also disables OK.
            st->selected = (pos >= 0 && static_cast<size_t>(pos) < list.size()) ? list[pos] : -1;
            ShowResult(hDlg, *st);
            if (code == LBN_DBLCLK && st->selected >= 0) EndDialog(hDlg, OLEUI_OK);
        }
        return TRUE;
    case IDOK:
        if (st->selected >= 0) EndDialog(hDlg, OLEUI_OK);
        return TRUE;
    case IDCANCEL:
        EndDialog(hDlg, OLEUI_CANCEL);
        return TRUE;
    }
    return FALSE;
}

// The run that a test's answer stands in for.
UINT Answer(VN_PASTESPECIAL_ANSWER answer, PasteState &st)
{
    VNPASTESPECIALANSWER a {};
    a.lpszSource = st.source.c_str();
    // The callback gets pointers into the vectors, good only during the call.
    a.lpPasteList = st.pasteList.data();
    a.cPasteList = static_cast<int>(st.pasteList.size());
    a.lpLinkList = st.linkList.data();
    a.cLinkList = static_cast<int>(st.linkList.size());
    a.nSelectedIndex = st.selected;
    a.fLink = st.link;
    if (!answer(st.ps, &a)) return OLEUI_CANCEL;
    const std::vector<int> &list = a.fLink ? st.linkList : st.pasteList;
    // The index must belong to the list of the mode answered. With a paste list of 0 and 3 and a
    // link list of 1, index 1 without fLink counts as cancel.
    if (std::find(list.begin(), list.end(), a.nSelectedIndex) == list.end()) return OLEUI_CANCEL;
    st.link = a.fLink != FALSE;
    st.selected = a.nSelectedIndex;
    return OLEUI_OK;
}

} // namespace pastedlg

// Arguments are checked before the source is touched. If the source offers none of the entries,
// the dialog still opens, with an empty list and OK disabled.
STDAPI_(UINT) OleUIPasteSpecialW(LPOLEUIPASTESPECIALW lpps)
{
    if (lpps == nullptr) return OLEUI_ERR_STRUCTURENULL;
    if (lpps->cbStruct != sizeof(OLEUIPASTESPECIALW)) return OLEUI_ERR_CBSTRUCTINCORRECT;
    if (lpps->hWndOwner && !IsWindow(lpps->hWndOwner)) return OLEUI_ERR_HWNDOWNERINVALID;
    if (lpps->cPasteEntries < 0 || (lpps->cPasteEntries > 0 && lpps->arrPasteEntries == nullptr)) return OLEUI_ERR_STRUCTUREINVALID;
    if (lpps->cLinkTypes < 0 || lpps->cLinkTypes > PS_MAXLINKTYPES || (lpps->cLinkTypes > 0 && lpps->arrLinkTypes == nullptr))
        return OLEUI_IOERR_ARRLINKTYPESINVALID;
    // Without a source the clipboard's; the caller then holds it.
    if (lpps->lpSrcDataObj == nullptr && (FAILED(OleGetClipboard(&lpps->lpSrcDataObj)) || lpps->lpSrcDataObj == nullptr))
        return OLEUI_PSERR_GETCLIPBOARDFAILED;

    pastedlg::PasteState st;
    st.ps = lpps;
    st.pData = lpps->lpSrcDataObj;
    // Has to run first: the source line and the texts of the entries both use the type name it
    // finds.
    pastedlg::ReadDescriptor(st);
    st.source = st.typeName.empty() ? L"Unknown Source" : st.typeName;
    pastedlg::BuildLists(st);

    UINT result;
    if (VN_PASTESPECIAL_ANSWER answer = pastedlg::g_pasteAnswer.load()) {
        result = pastedlg::Answer(answer, st);
    } else if (CanShowDialog(lpps->lpfnHook)) {
        const INT_PTR r = DialogBoxIndirectParamW(nullptr, pastedlg::PasteTemplate().Data(), lpps->hWndOwner, pastedlg::PasteDlgProc,
                                                  reinterpret_cast<LPARAM>(&st));
        result = r == -1 ? OLEUI_ERR_DIALOGFAILURE : static_cast<UINT>(r);
    } else {
        result = OLEUI_CANCEL;
    }
    // Past this point a valid entry is selected. On cancel or failure the caller's flags, index
    // and fLink are not written.
    if (result != OLEUI_OK) return result;
    // Showing as an icon needs icon pictures of classes, which are not kept here.
    lpps->dwFlags &= ~(PSF_SELECTPASTE | PSF_SELECTPASTELINK | PSF_CHECKDISPLAYASICON);
    lpps->dwFlags |= st.link ? PSF_SELECTPASTELINK : PSF_SELECTPASTE;
    // An index into arrPasteEntries, so the caller can look up the entry without knowing the
    // lists.
    lpps->nSelectedIndex = st.selected;
    lpps->fLink = st.link;
    lpps->hMetaPict = nullptr;
    return OLEUI_OK;
}

// Returns the callback that was set before, so it can be put back; null makes the dialog appear
// again.
VN_PASTESPECIAL_ANSWER VnSetPasteSpecialAnswer(VN_PASTESPECIAL_ANSWER pfnAnswer) { return pastedlg::g_pasteAnswer.exchange(pfnAnswer); }
