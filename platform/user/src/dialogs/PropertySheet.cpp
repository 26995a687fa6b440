// Property sheets and wizards over the dialog manager. The sheet is a dialog
// of ours: a tab strip (the common controls' tab control) or, for a wizard,
// Back / Next / Finish, and the pages as child dialogs made from their
// templates when first shown. Pages hear PSN_ notifications and answer
// through DWLP_MSGRESULT; the sheet answers the PSM_ messages.
#include "PropertySheet.h"
#include <user/Modal.h>
#include <algorithm>
#include <memory>
#include <string>

using namespace vn::user;

// A page handle: the caller's PROPSHEETPAGEW copied whole (dwSize bytes).
struct _PSP {
    // At least sizeof(PROPSHEETPAGEW) long and not resized after NewPage, because pages and
    // callbacks are handed pointers into it.
    std::vector<BYTE> bytes;
    // The resolved text of pszTitle, filled only under PSP_USETITLE; when empty, TitleOf falls
    // back to the template.
    std::wstring title;
    PROPSHEETPAGEW &Psp() { return *reinterpret_cast<PROPSHEETPAGEW *>(bytes.data()); }
};

namespace {

// Names the window property that leads from a sheet's HWND to its Sheet.
const wchar_t kSheetProperty[] = L"VnPropertySheet";

// A page's place in one sheet. The slot owns the handle: RemovePage or DestroyPages releases it.
struct Slot {
    HPROPSHEETPAGE page { nullptr };
    // Null until CreatePageWindow has finished, and a page without a window hears no
    // notifications.
    HWND hwnd { nullptr };
    // Set by PSM_CHANGED, cleared by PSM_UNCHANGED or a complete Apply; one set flag is enough to
    // enable Apply Now.
    bool changed { false };
    std::wstring headerTitle;
    std::wstring headerSubTitle;
};

// The state of one sheet, shared by the functions below. PropertySheetW owns it for a modal sheet;
// a modeless one belongs to its window and is deleted in WM_DESTROY.
struct Sheet {
    DWORD flags { 0 };
    HWND hwnd { nullptr };
    HWND owner { nullptr };
    HINSTANCE hInstance { nullptr };
    PFNPROPSHEETCALLBACK callback { nullptr };
    std::wstring caption;
    std::vector<Slot> pages;
    // An index into pages, or -1 for none. InsertPage and RemovePage shift it so that it keeps
    // naming the same page.
    int current { -1 };
    int startPage { 0 };
    std::wstring startPageName;
    HWND tab { nullptr };
    bool wizard { false };
    bool modeless { false };
    DWORD wizButtons { PSWIZB_BACK | PSWIZB_NEXT };
    bool finishText { false };              // PSM_SETFINISHTEXT: Finish alone
    bool cancelToClose { false };
    // Set by Close. The modal loop stops on it, Press ignores further buttons, and PSM_GETRESULT
    // starts giving a result.
    bool ended { false };
    // 1 after OK or Finish, 0 after Cancel.
    INT_PTR result { 0 };
    INT_PTR restartBits { 0 };              // PSM_RESTARTWINDOWS, PSM_REBOOTSYSTEM
    SIZE pageUnits { 0, 0 };                // the largest page, in dialog units
    RECT pageRect {};                       // where pages go, in the sheet's client area
    int creating { -1 };                    // the page whose window is being made
    VnRes::DialogTemplate frameFont;        // the first page's font, for the sheet's own units
};

Slot NewSlot(HPROPSHEETPAGE page)
{
    Slot slot;
    slot.page = page;
    return slot;
}

// Null before WM_INITDIALOG has set the property and after WM_DESTROY has removed it.
Sheet *SheetOf(HWND hwnd) { return static_cast<Sheet *>(GetPropW(hwnd, kSheetProperty)); }

INT_PTR Answer(HWND hwnd, LRESULT value)
{
    // A dialog procedure's return value only says whether it handled the message; the value the
    // sender receives goes through DWLP_MSGRESULT.
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, value);
    return TRUE;
}

HPROPSHEETPAGE NewPage(LPCPROPSHEETPAGEW psp)
{
    // Shorter structures from older callers are accepted as long as they hold every field before
    // pcRefParent, which includes the callback read below.
    if (!psp || psp->dwSize < offsetof(PROPSHEETPAGEW, pcRefParent))
        return nullptr;
    auto *page = new _PSP;
    // Padded with zeros to the full structure, so fields beyond a short dwSize read as unset. A
    // larger dwSize keeps the extra bytes a caller has appended.
    page->bytes.assign(std::max<size_t>(psp->dwSize, sizeof(PROPSHEETPAGEW)), 0);
    memcpy(page->bytes.data(), psp, psp->dwSize);
    PROPSHEETPAGEW &copy = page->Psp();
    if ((copy.dwFlags & PSP_USETITLE) && copy.pszTitle) {
        if (IS_INTRESOURCE(copy.pszTitle)) {
            WCHAR text[256] {};
            LoadStringW(copy.hInstance, static_cast<UINT>(reinterpret_cast<UINT_PTR>(copy.pszTitle)), text, 256);
            page->title = text;
        } else {
            page->title = copy.pszTitle;
        }
    }
    // Balanced by PSPCB_RELEASE in ReleasePage. The callback gets the copy, not the caller's
    // structure.
    if ((copy.dwFlags & PSP_USECALLBACK) && copy.pfnCallback)
        copy.pfnCallback(nullptr, PSPCB_ADDREF, &copy);
    return page;
}

// The page's title: its own, else its template's caption.
std::wstring TitleOf(HPROPSHEETPAGE page)
{
    if (!page->title.empty())
        return page->title;
    VnRes::DialogTemplate tpl;
    return ReadPageTemplate(page->Psp(), tpl) ? tpl.title : std::wstring();
}

// The resource id a page is known by (PSN_WIZNEXT's jumps, PSM_IDTOINDEX).
LRESULT IdOf(HPROPSHEETPAGE page)
{
    const PROPSHEETPAGEW &psp = page->Psp();
    // Both forms are compared as plain pointer values: a numeric resource gives its number, while
    // an indirect or named template matches only by the same address.
    if (psp.dwFlags & PSP_DLGINDIRECT)
        return reinterpret_cast<LRESULT>(psp.pResource);
    return reinterpret_cast<LRESULT>(psp.pszTemplate);
}

// The first match wins; an unknown id gives -1, which Valid rejects in the callers.
int IndexOfId(const Sheet &s, LRESULT id)
{
    for (size_t i = 0; i < s.pages.size(); ++i)
        if (IdOf(s.pages[i].page) == id)
            return static_cast<int>(i);
    return -1;
}

int IndexOfPage(const Sheet &s, HPROPSHEETPAGE page)
{
    for (size_t i = 0; i < s.pages.size(); ++i)
        if (s.pages[i].page == page)
            return static_cast<int>(i);
    return -1;
}

int IndexOfHwnd(const Sheet &s, HWND hwnd)
{
    // A null hwnd is ruled out first, since it would otherwise match the first page whose window
    // has not been made.
    for (size_t i = 0; i < s.pages.size(); ++i)
        if (hwnd && s.pages[i].hwnd == hwnd)
            return static_cast<int>(i);
    // A page still starting (SetModified in its WM_INITDIALOG) is the one being made.
    if (hwnd && s.creating >= 0 && GetParent(hwnd) == s.hwnd)
        return s.creating;
    return -1;
}

bool Valid(const Sheet &s, int index) { return index >= 0 && index < static_cast<int>(s.pages.size()); }

// Sends a PSN_ notification; the page's answer is its DWLP_MSGRESULT (or
// what its window procedure returned, for pages the framework subclasses).
LRESULT Notify(Sheet &s, int index, UINT code, LPARAM lParam = 0)
{
    // A page never shown counts as having answered 0, which is consent for most notifications
    // here.
    if (!Valid(s, index) || !s.pages[index].hwnd)
        return 0;
    HWND page = s.pages[index].hwnd;
    PSHNOTIFY notify {};
    notify.hdr.hwndFrom = s.hwnd;
    notify.hdr.idFrom = 0;
    notify.hdr.code = code;
    notify.lParam = lParam;
    // Cleared first, so that an answer left by an earlier notification is not taken for this one.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
    const LRESULT sent = SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    // The handler may have destroyed its own page, and then there is no DWLP_MSGRESULT left to
    // read.
    if (!IsWindow(page))
        return sent;
    const LRESULT result = GetWindowLongPtrW(page, DWLP_MSGRESULT);
    // A page that stored -1 gives -1. One that stored nothing but returned -1 from its window
    // procedure leaves result at 0, and sent supplies the -1.
    return result ? result : sent;
}

// ---------------------------------------------------------------------------
// Buttons

struct Button {
    int id;
    const wchar_t *text;
};

HWND Item(const Sheet &s, int id) { return GetDlgItem(s.hwnd, id); }

// Quietly does nothing when the sheet has no such button, as with Apply under PSH_NOAPPLYNOW.
void ShowItem(const Sheet &s, int id, bool show, bool enable)
{
    if (HWND item = Item(s, id)) {
        EnableWindow(item, enable);
        ShowWindow(item, show ? SW_SHOWNA : SW_HIDE);
    }
}

bool NextEnabled(const Sheet &s) { return !s.finishText && (s.wizButtons & PSWIZB_NEXT); }
bool BackEnabled(const Sheet &s) { return !s.finishText && (s.wizButtons & PSWIZB_BACK); }
bool FinishShown(const Sheet &s)
{
    // Also true for PSWIZB_DISABLEDFINISH: the button is then visible but greyed by FinishEnabled.
    return s.finishText || (s.flags & PSH_WIZARDHASFINISH) || (s.wizButtons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH));
}
bool FinishEnabled(const Sheet &s)
{
    if (s.finishText || (s.wizButtons & PSWIZB_FINISH))
        return true;
    // With PSH_WIZARDHASFINISH the button is enabled unless the page turns it off; without that
    // flag it needs PSWIZB_FINISH or a finish text.
    return (s.flags & PSH_WIZARDHASFINISH) && !(s.wizButtons & PSWIZB_DISABLEDFINISH);
}
bool ApplyEnabled(const Sheet &s)
{
    return std::any_of(s.pages.begin(), s.pages.end(), [](const Slot &slot) { return slot.changed; });
}

// Works out the buttons afresh from the sheet's state, so it has to be called after each change to
// wizButtons, finishText, cancelToClose or a page's changed flag.
void SyncButtons(const Sheet &s)
{
    if (s.wizard) {
        // A classic wizard shows Finish in Next's place.
        const bool finish = FinishShown(s);
        const bool both = (s.flags & PSH_WIZARDHASFINISH) != 0;
        ShowItem(s, ID_WIZBACK, !s.finishText, BackEnabled(s));
        // Take a classic wizard with PSWIZB_BACK and PSWIZB_FINISH: finish is true and both is
        // false, so Next is hidden, Finish appears in its place and becomes the default button.
        ShowItem(s, ID_WIZNEXT, !s.finishText && (both || !finish), NextEnabled(s));
        ShowItem(s, ID_WIZFINISH, finish, FinishEnabled(s));
        const int defId = finish && FinishEnabled(s) && !NextEnabled(s) ? ID_WIZFINISH : ID_WIZNEXT;
        SendMessageW(s.hwnd, DM_SETDEFID, defId, 0);
    } else {
        ShowItem(s, ID_APPLY_NOW, !(s.flags & PSH_NOAPPLYNOW), ApplyEnabled(s));
        // After PSM_CANCELTOCLOSE there is nothing left to cancel, so Cancel is greyed and OK
        // reads Close.
        ShowItem(s, IDCANCEL, true, !s.cancelToClose);
        if (s.cancelToClose)
            SetDlgItemTextW(s.hwnd, IDOK, L"Close");
    }
}

// ---------------------------------------------------------------------------
// Pages

RECT PixelsOf(HWND hwnd, int x, int y, int cx, int cy)
{
    RECT r { x, y, x + cx, y + cy };
    // Converts dialog units using the font of hwnd, which must therefore be a dialog.
    MapDialogRect(hwnd, &r);
    return r;
}

// Makes the page's window on first use and leaves it hidden; ShowPage reveals it once the page has
// accepted PSN_SETACTIVE. False means the page cannot be shown, and SetCurrent then passes over
// it.
bool CreatePageWindow(Sheet &s, int index)
{
    if (s.pages[index].hwnd)
        return true;
    // The page's start may add or remove pages: it is found again by its handle.
    const HPROPSHEETPAGE handle = s.pages[index].page;
    PROPSHEETPAGEW &psp = handle->Psp();
    // A page's callback may refuse creation by returning 0.
    if ((psp.dwFlags & PSP_USECALLBACK) && psp.pfnCallback && !psp.pfnCallback(nullptr, PSPCB_CREATE, &psp))
        return false;
    VnRes::DialogTemplate tpl;
    if (!ReadPageTemplate(psp, tpl))
        return false;
    // A page is a control parent inside the sheet, whatever its template says.
    tpl.style &= ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_DISABLED
                                     | WS_VISIBLE | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_CENTER | DS_SYSMODAL);
    tpl.style |= WS_CHILD | DS_CONTROL | DS_3DLOOK;
    tpl.exStyle |= WS_EX_CONTROLPARENT;
    tpl.exStyle &= ~static_cast<DWORD>(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE);
    tpl.x = 0;
    tpl.y = 0;
    const std::vector<BYTE> bytes = WriteDialogTemplate(tpl);
    // The slot has no hwnd until the call below returns, yet the page may already send PSM_CHANGED
    // from WM_INITDIALOG. IndexOfHwnd uses this index to recognise it.
    s.creating = index;
    // The page receives a pointer to the handle's own copy, which stays valid until ReleasePage.
    HWND page = CreateDialogIndirectParamW(psp.hInstance, bytes.data(), s.hwnd, psp.pfnDlgProc,
                                           reinterpret_cast<LPARAM>(&psp));
    s.creating = -1;
    if (!page)
        return false;
    // The index may be stale by now: a page inserted in front during WM_INITDIALOG moves this one
    // from 1 to 2.
    index = IndexOfPage(s, handle);
    if (!IsWindow(s.hwnd) || index < 0) {
        // A page removed during its own start has no slot to hold the window, so the window goes
        // too.
        DestroyWindow(page);
        return false;
    }
    s.pages[index].hwnd = page;
    const RECT &r = s.pageRect;
    SetWindowPos(page, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_HIDEWINDOW);
    return true;
}

// The page at index must be valid and already have a window; SetCurrent sees to both before
// calling.
void ShowPage(Sheet &s, int index)
{
    const int old = s.current;
    s.current = index;
    if (Valid(s, old) && old != index && s.pages[old].hwnd)
        ShowWindow(s.pages[old].hwnd, SW_HIDE);
    HWND page = s.pages[index].hwnd;
    SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so this does not lead back into SetCurrent.
    if (s.tab)
        SendMessageW(s.tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    // The focus goes into the new page when the sheet has it.
    HWND focus = GetFocus();
    // Focus on the tab strip stays there, so the arrow keys can go on from tab to tab. It moves
    // only from nowhere, from the sheet itself or from the page just left.
    if (!focus || focus == s.hwnd || (Valid(s, old) && IsChild(s.pages[old].hwnd, focus)))
        if (HWND first = GetNextDlgTabItem(page, nullptr, FALSE))
            SetFocus(first);
}

// Makes the page at index current. The page being left may refuse
// (PSN_KILLACTIVE); a page that answers PSN_SETACTIVE with -1 is passed over
// in the direction of travel, one that answers an id sends the sheet there.
bool SetCurrent(Sheet &s, int index, int direction, bool askCurrent)
{
    if (!Valid(s, index))
        return false;
    if (index == s.current)
        return true;
    // Callers pass askCurrent as false when the current page has already agreed or has no say, so
    // that it does not hear PSN_KILLACTIVE twice.
    if (askCurrent && Valid(s, s.current) && Notify(s, s.current, PSN_KILLACTIVE) != 0)
        return false;
    int candidate = index;
    // The count stops pages that send the sheet to one another in a circle. Three pages allow at
    // most four attempts.
    for (size_t tries = 0; Valid(s, candidate) && tries <= s.pages.size(); ++tries) {
        if (!CreatePageWindow(s, candidate)) {
            candidate += direction;
            continue;
        }
        const LRESULT answer = Notify(s, candidate, PSN_SETACTIVE);
        if (answer == 0) {
            ShowPage(s, candidate);
            SyncButtons(s);
            return true;
        }
        if (answer == -1)
            candidate += direction;
        else
            candidate = IndexOfId(s, answer);
        // The search has come back to the page being shown; it is activated again below rather
        // than switched to.
        if (candidate == s.current)
            break;
    }
    // Nothing took the activation: the page that had it keeps it.
    if (Valid(s, s.current) && s.pages[s.current].hwnd)
        Notify(s, s.current, PSN_SETACTIVE);
    // A click has already moved the strip's selection, so it is put back to the page still shown.
    if (s.tab && Valid(s, s.current))
        SendMessageW(s.tab, TCM_SETCURSEL, static_cast<WPARAM>(s.current), 0);
    return false;
}

void InsertTab(Sheet &s, int index)
{
    // A wizard has no strip, and before InitSheet there is none yet; InitSheet adds the tabs of
    // all pages known by then.
    if (!s.tab)
        return;
    std::wstring title = TitleOf(s.pages[index].page);
    TCITEMW item {};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    SendMessageW(s.tab, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

bool InsertPage(Sheet &s, int index, HPROPSHEETPAGE page)
{
    // A handle may be in the sheet only once, because each slot releases its own.
    if (!page || IndexOfPage(s, page) >= 0)
        return false;
    // An index past the end appends, and a negative one inserts at the front.
    index = std::clamp(index, 0, static_cast<int>(s.pages.size()));
    s.pages.insert(s.pages.begin() + index, NewSlot(page));
    // With page 1 current, inserting at 0 or 1 makes it page 2, while inserting at 2 leaves it at
    // 1.
    if (s.current >= index)
        ++s.current;
    InsertTab(s, index);
    // The first page a sheet gets becomes current.
    if (s.current < 0 && s.hwnd && IsWindowVisible(s.hwnd))
        SetCurrent(s, index, 1, false);
    return true;
}

// Ends the handle's life: no slot or window may use it afterwards. The callback runs before the
// delete because it is given the structure inside.
void ReleasePage(HPROPSHEETPAGE page)
{
    if (!page)
        return;
    PROPSHEETPAGEW &psp = page->Psp();
    if ((psp.dwFlags & PSP_USECALLBACK) && psp.pfnCallback)
        psp.pfnCallback(nullptr, PSPCB_RELEASE, &psp);
    delete page;
}

void RemovePage(Sheet &s, int index)
{
    if (!Valid(s, index))
        return;
    if (index == s.current) {
        // A neighbour takes over; the page going does not get a say.
        const int next = Valid(s, index + 1) ? index + 1 : index - 1;
        // With no current page, SetCurrent cannot fall back to activating the one that is going.
        s.current = -1;
        if (Valid(s, next))
            SetCurrent(s, next, next > index ? 1 : -1, false);
    }
    // Copied because the erase destroys the original, while the window and handle are still needed
    // below.
    Slot slot = s.pages[index];
    s.pages.erase(s.pages.begin() + index);
    // If 2 took over from a removed 1, it now stands at 1 and current follows.
    if (s.current > index)
        --s.current;
    if (s.tab)
        SendMessageW(s.tab, TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
    // The window goes before the handle, since the page may still use its PROPSHEETPAGEW while
    // being destroyed.
    if (slot.hwnd)
        DestroyWindow(slot.hwnd);
    ReleasePage(slot.page);
    SyncButtons(s);
}

// ---------------------------------------------------------------------------
// Buttons pressed

void Close(Sheet &s, INT_PTR result)
{
    s.ended = true;
    s.result = result;
    // Wakes a modal loop waiting in GetMessageW, so that it sees ended.
    PostMessageW(s.hwnd, WM_NULL, 0, 0);
}

// Apply Now tells the changed pages; OK tells every page made so far.
bool Apply(Sheet &s, bool closing)
{
    // The current page checks its fields first; if it refuses, no page hears PSN_APPLY.
    if (Valid(s, s.current) && Notify(s, s.current, PSN_KILLACTIVE) != 0)
        return false;
    for (size_t i = 0; i < s.pages.size(); ++i) {
        // A page never shown holds no edits, so it is left out even when closing.
        if (!s.pages[i].hwnd || (!closing && !s.pages[i].changed))
            continue;
        const LRESULT answer = Notify(s, static_cast<int>(i), PSN_APPLY, closing);
        if (answer == PSNRET_INVALID) {
            // Brings up the page that objected. Pages before it have already applied, but the
            // changed flags stay set, so the next attempt tells them again.
            SetCurrent(s, static_cast<int>(i), 1, false);
            return false;
        }
        if (answer == PSNRET_INVALID_NOCHANGEPAGE)
            return false;
    }
    // Reached only when no page has refused.
    for (Slot &slot : s.pages)
        slot.changed = false;
    SyncButtons(s);
    return true;
}

void PressCancel(Sheet &s)
{
    // Only the current page can stop the cancel; the others just hear PSN_RESET.
    if (Valid(s, s.current) && Notify(s, s.current, PSN_QUERYCANCEL) != 0)
        return;
    for (size_t i = 0; i < s.pages.size(); ++i)
        Notify(s, static_cast<int>(i), PSN_RESET, TRUE);
    Close(s, 0);
}

void PressWizard(Sheet &s, int direction)
{
    if (!Valid(s, s.current))
        return;
    const LRESULT answer = Notify(s, s.current, direction > 0 ? PSN_WIZNEXT : PSN_WIZBACK);
    if (answer == -1)
        return;
    // From page 1, an answer of 0 to Next leads to 2. Any other answer is looked up as a page id,
    // and an unknown one gives -1, so the wizard stays where it is.
    const int target = answer == 0 ? s.current + direction : IndexOfId(s, answer);
    if (target == s.current) {
        // A page that names itself is left and activated again: a wizard
        // that asks one question after another on one page.
        if (Notify(s, s.current, PSN_KILLACTIVE) != 0)
            return;
        Notify(s, s.current, PSN_SETACTIVE);
        SyncButtons(s);
        return;
    }
    if (Valid(s, target))
        SetCurrent(s, target, direction, true);
}

void PressFinish(Sheet &s)
{
    // The last page does its work in this notification; finishing sends neither PSN_KILLACTIVE nor
    // PSN_APPLY.
    if (Valid(s, s.current) && Notify(s, s.current, PSN_WIZFINISH) != 0)
        return;
    Close(s, 1);
}

// A button as a person presses it: disabled ones do nothing.
void Press(Sheet &s, int button)
{
    // The window outlives Close for a while, and a second press must not notify the pages again.
    if (s.ended)
        return;
    switch (button) {
    case PSBTN_BACK:
        if (s.wizard && BackEnabled(s))
            PressWizard(s, -1);
        break;
    case PSBTN_NEXT:
        // In a classic wizard that shows Finish, Next is hidden beneath it, so it cannot be
        // pressed by message either.
        if (s.wizard && NextEnabled(s) && !(FinishShown(s) && !(s.flags & PSH_WIZARDHASFINISH)))
            PressWizard(s, 1);
        break;
    case PSBTN_FINISH:
        if (s.wizard && FinishShown(s) && FinishEnabled(s))
            PressFinish(s);
        break;
    case PSBTN_OK:
        if (!s.wizard && Apply(s, true))
            Close(s, 1);
        break;
    case PSBTN_APPLYNOW:
        if (!s.wizard && ApplyEnabled(s))
            Apply(s, false);
        break;
    case PSBTN_CANCEL:
        if (!s.cancelToClose)
            PressCancel(s);
        break;
    case PSBTN_HELP:
        if (Valid(s, s.current))
            Notify(s, s.current, PSN_HELP);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// The sheet window

void CreateButton(Sheet &s, int id, const wchar_t *text, const RECT &r)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (id == IDOK || id == ID_WIZNEXT ? 0x1 : 0x0);
    CreateWindowExW(0, L"Button", text, style, r.left, r.top, r.right - r.left, r.bottom - r.top, s.hwnd,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), s.hInstance, nullptr);
    // A control made by CreateWindowExW does not take over the dialog's font, so it is handed on
    // here.
    if (HWND button = Item(s, id))
        SendMessageW(button, WM_SETFONT, SendMessageW(s.hwnd, WM_GETFONT, 0, 0), FALSE);
}

// Works from the page size outwards: page area, tab strip or line, buttons, then the frame. It
// sets pageRect, which CreatePageWindow needs, so it runs before the first page is made. As it
// also creates the buttons, it may run only once per sheet.
void Layout(Sheet &s)
{
    // Gives the font's base unit in pixels. If that is 6 by 13, then margin is 7 * 6 / 4, rounded
    // to 11, a button is 75 by 23 and the gap is 6.
    const RECT unit = PixelsOf(s.hwnd, 0, 0, 4, 8);       // 4 by 8 dialog units
    const int dx = unit.right, dy = unit.bottom;
    const int margin = MulDiv(7, dx, 4), marginY = MulDiv(7, dy, 8);
    const RECT page = PixelsOf(s.hwnd, 0, 0, s.pageUnits.cx, s.pageUnits.cy);
    const int bw = MulDiv(50, dx, 4), bh = MulDiv(14, dy, 8), gap = MulDiv(4, dx, 4);
    int buttonsTop;
    int width;
    if (s.wizard) {
        s.pageRect = { margin, marginY, margin + page.right, marginY + page.bottom };
        // Leaves one margin above the etched line and one below it.
        buttonsTop = s.pageRect.bottom + 2 * marginY;
        width = s.pageRect.right + margin;
        // An etched line parts the pages from the buttons.
        const int lineY = s.pageRect.bottom + marginY;
        CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, 0, lineY, width, 2, s.hwnd,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(0xFFFF)), s.hInstance, nullptr);
    } else {
        RECT display { margin, marginY, margin + page.right, marginY + page.bottom };
        RECT tabRect = display;
        // With TRUE the message turns a page area into the strip's outer rectangle. The result is
        // used only if the top has really moved up to make room for the tabs.
        const bool adjusted = s.tab && SendMessageW(s.tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tabRect)) != 0
                              && tabRect.top < display.top;
        if (!adjusted) {
            // An estimate for when the strip gives no usable answer: 14 dialog units of tab height
            // and a thin border.
            tabRect = { display.left - 4, display.top - MulDiv(14, dy, 8) - 2, display.right + 4, display.bottom + 4 };
        }
        // The strip's frame starts at the margin.
        OffsetRect(&display, margin - tabRect.left, marginY - tabRect.top);
        OffsetRect(&tabRect, margin - tabRect.left, marginY - tabRect.top);
        if (s.tab)
            SetWindowPos(s.tab, HWND_BOTTOM, tabRect.left, tabRect.top, tabRect.right - tabRect.left,
                         tabRect.bottom - tabRect.top, SWP_NOACTIVATE);
        s.pageRect = display;
        buttonsTop = tabRect.bottom + marginY;
        width = tabRect.right + margin;
    }
    std::vector<Button> buttons;
    if (s.wizard) {
        buttons = { { ID_WIZBACK, L"< &Back" }, { ID_WIZNEXT, L"&Next >" } };
        if (s.flags & PSH_WIZARDHASFINISH)
            buttons.push_back({ ID_WIZFINISH, L"Finish" });
        buttons.push_back({ IDCANCEL, L"Cancel" });
    } else {
        buttons = { { IDOK, L"OK" }, { IDCANCEL, L"Cancel" } };
        if (!(s.flags & PSH_NOAPPLYNOW))
            buttons.push_back({ ID_APPLY_NOW, L"&Apply" });
    }
    if (s.flags & PSH_HASHELP)
        buttons.push_back({ IDHELP, L"Help" });
    const int count = static_cast<int>(buttons.size());
    // Widens the sheet when the buttons need more than the page. Three buttons of 75 with gaps of
    // 6 and margins of 11 need 11 + 3 * 81 - 6 + 11 = 259.
    width = std::max(width, margin + count * (bw + gap) - gap + margin);
    // Aligns the row to the right. At a width of 400 the same three start at 152 and end at 389,
    // one margin from the edge.
    int x = width - margin - count * (bw + gap) + gap;
    for (const Button &b : buttons) {
        const RECT r { x, buttonsTop, x + bw, buttonsTop + bh };
        CreateButton(s, b.id, b.text, r);
        // A classic wizard's Finish shares Next's place.
        if (b.id == ID_WIZNEXT && !(s.flags & PSH_WIZARDHASFINISH))
            CreateButton(s, ID_WIZFINISH, L"Finish", r);
        // Back and Next touch each other, as in wizards generally.
        x += bw + (b.id == ID_WIZBACK ? 0 : gap);
    }
    const int height = buttonsTop + bh + marginY;
    RECT frame { 0, 0, width, height };
    // The styles are read from the window because the PSCB_PRECREATE callback may have changed
    // them.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(s.hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(s.hwnd, GWL_EXSTYLE)));
    SetWindowPos(s.hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A child sheet is left where its parent put it.
    if (!(GetWindowLongW(s.hwnd, GWL_STYLE) & WS_CHILD)) {
        // Centred over the owner, or the screen.
        RECT area { 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) };
        if (s.owner)
            GetWindowRect(s.owner, &area);
        RECT now;
        GetWindowRect(s.hwnd, &now);
        const int w = now.right - now.left, h = now.bottom - now.top;
        // Clamped at 0, so a sheet larger than its owner keeps its caption on the screen: an owner
        // at 50, 400 wide, with a sheet of 600 would give -50.
        SetWindowPos(s.hwnd, nullptr, std::max<int>(0, area.left + (area.right - area.left - w) / 2),
                     std::max<int>(0, area.top + (area.bottom - area.top - h) / 2), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Runs inside WM_INITDIALOG. The strip has its font and tabs before Layout measures it, and Layout
// sets pageRect before SetCurrent makes the first page.
void InitSheet(Sheet &s)
{
    if (!s.wizard) {
        s.tab = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 0,
                                0, 0, s.hwnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDC_TAB_CONTROL)),
                                s.hInstance, nullptr);
        if (s.tab) {
            SendMessageW(s.tab, WM_SETFONT, SendMessageW(s.hwnd, WM_GETFONT, 0, 0), FALSE);
            for (size_t i = 0; i < s.pages.size(); ++i)
                InsertTab(s, static_cast<int>(i));
        }
    }
    Layout(s);
    SyncButtons(s);
    int start = s.startPage;
    if ((s.flags & PSH_USEPSTARTPAGE) && !s.startPageName.empty()) {
        start = 0;
        // Compares with the title shown on the tab. If several pages match, the last one wins; if
        // none does, the first page opens.
        for (size_t i = 0; i < s.pages.size(); ++i)
            if (TitleOf(s.pages[i].page) == s.startPageName)
                start = static_cast<int>(i);
    }
    if (!Valid(s, start))
        start = 0;
    // The search goes forward only. If the last of three pages refuses, the earlier ones have not
    // been tried, so it starts again at 0.
    if (!SetCurrent(s, start, 1, false) && start != 0)
        SetCurrent(s, 0, 1, false);
}

void SetTitle(Sheet &s, DWORD style, LPCWSTR text)
{
    std::wstring title;
    if (text && IS_INTRESOURCE(text)) {
        WCHAR buffer[256] {};
        LoadStringW(s.hInstance, static_cast<UINT>(reinterpret_cast<UINT_PTR>(text)), buffer, 256);
        title = buffer;
    } else if (text) {
        title = text;
    }
    if (style & PSH_PROPTITLE)
        title += L" Properties";
    SetWindowTextW(s.hwnd, title.c_str());
}

// Serves both WM_DESTROY and the failure paths of PropertySheetW. The list is emptied, so a second
// call releases nothing twice.
void DestroyPages(Sheet &s)
{
    for (Slot &slot : s.pages) {
        if (slot.hwnd && IsWindow(slot.hwnd))
            DestroyWindow(slot.hwnd);
        ReleasePage(slot.page);
    }
    s.pages.clear();
    s.current = -1;
}

INT_PTR CALLBACK SheetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto *s = reinterpret_cast<Sheet *>(lParam);
        s->hwnd = hwnd;
        // Set before InitSheet, because pages started there may already send PSM_ messages to the
        // sheet.
        SetPropW(hwnd, kSheetProperty, s);
        InitSheet(*s);
        return FALSE;   // the page has the focus now
    }
    Sheet *s = SheetOf(hwnd);
    if (!s)
        return FALSE;
    switch (message) {
    case WM_COMMAND: {
        // Other control notifications are ignored. Commands without a control, such as those from
        // Enter and Escape, have lParam 0 and pass.
        if (lParam && HIWORD(wParam) != 0)     // BN_CLICKED is 0
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK: Press(*s, PSBTN_OK); return TRUE;
        // Once the sheet reads Close, Escape and the close box act as OK, since Press refuses
        // Cancel then.
        case IDCANCEL: Press(*s, s->cancelToClose ? PSBTN_OK : PSBTN_CANCEL); return TRUE;
        case ID_APPLY_NOW: Press(*s, PSBTN_APPLYNOW); return TRUE;
        case ID_WIZBACK: Press(*s, PSBTN_BACK); return TRUE;
        case ID_WIZNEXT: Press(*s, PSBTN_NEXT); return TRUE;
        case ID_WIZFINISH: Press(*s, PSBTN_FINISH); return TRUE;
        case IDHELP: Press(*s, PSBTN_HELP); return TRUE;
        default: return FALSE;
        }
    }
    case WM_NOTIFY: {
        const auto *hdr = reinterpret_cast<const NMHDR *>(lParam);
        if (!hdr || hdr->hwndFrom != s->tab || !s->tab)
            return FALSE;
        // A nonzero answer makes the strip keep its old tab, so a page that refuses to be left
        // stays selected.
        if (hdr->code == TCN_SELCHANGING)
            return Answer(hwnd, Valid(*s, s->current) && Notify(*s, s->current, PSN_KILLACTIVE) != 0);
        if (hdr->code == TCN_SELCHANGE) {
            const int index = static_cast<int>(SendMessageW(s->tab, TCM_GETCURSEL, 0, 0));
            // The page left has agreed already (TCN_SELCHANGING).
            SetCurrent(*s, index, 1, false);
            return Answer(hwnd, 0);
        }
        return FALSE;
    }
    case WM_CLOSE: Press(*s, s->cancelToClose ? PSBTN_OK : PSBTN_CANCEL); return TRUE;
    case WM_DESTROY: {
        // The property is still in place here, so pages being destroyed can reach the sheet.
        DestroyPages(*s);
        RemovePropW(hwnd, kSheetProperty);
        // A modal sheet's state belongs to PropertySheetW, which still reads the result from it.
        if (s->modeless)
            delete s;
        else
            s->hwnd = nullptr;
        return FALSE;
    }
    case PSM_SETCURSEL: {
        int index = static_cast<int>(wParam);
        // A page handle takes precedence over the index in wParam.
        if (lParam)
            index = IndexOfPage(*s, reinterpret_cast<HPROPSHEETPAGE>(lParam));
        return Answer(hwnd, SetCurrent(*s, index, 1, true));
    }
    case PSM_SETCURSELID: return Answer(hwnd, SetCurrent(*s, IndexOfId(*s, lParam), 1, true));
    case PSM_ADDPAGE:
        return Answer(hwnd, InsertPage(*s, static_cast<int>(s->pages.size()), reinterpret_cast<HPROPSHEETPAGE>(lParam)));
    case PSM_INSERTPAGE: {
        // wParam: an index, or the page to insert after.
        int index = 0;
        if (IS_INTRESOURCE(wParam))
            index = static_cast<int>(wParam);
        else
            index = IndexOfPage(*s, reinterpret_cast<HPROPSHEETPAGE>(wParam)) + 1;
        return Answer(hwnd, InsertPage(*s, index, reinterpret_cast<HPROPSHEETPAGE>(lParam)));
    }
    case PSM_REMOVEPAGE: {
        int index = static_cast<int>(wParam);
        if (lParam)
            index = IndexOfPage(*s, reinterpret_cast<HPROPSHEETPAGE>(lParam));
        RemovePage(*s, index);
        return Answer(hwnd, 0);
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
        const int index = IndexOfHwnd(*s, reinterpret_cast<HWND>(wParam));
        if (Valid(*s, index)) {
            s->pages[index].changed = message == PSM_CHANGED;
            SyncButtons(*s);
        }
        return Answer(hwnd, Valid(*s, index));
    }
    case PSM_CANCELTOCLOSE:
        s->cancelToClose = true;
        SyncButtons(*s);
        return Answer(hwnd, 0);
    case PSM_QUERYSIBLINGS:
        // Asks the pages in order and stops at the first nonzero answer; pages without a window
        // are skipped.
        for (const Slot &slot : s->pages)
            if (slot.hwnd)
                if (const LRESULT answer = SendMessageW(slot.hwnd, PSM_QUERYSIBLINGS, wParam, lParam))
                    return Answer(hwnd, answer);
        return Answer(hwnd, 0);
    case PSM_APPLY: return Answer(hwnd, Apply(*s, false));
    case PSM_SETWIZBUTTONS:
        s->wizButtons = static_cast<DWORD>(lParam);
        // Naming the buttons again ends the state where Finish stands alone.
        s->finishText = false;
        SyncButtons(*s);
        return Answer(hwnd, 0);
    case PSM_PRESSBUTTON: Press(*s, static_cast<int>(wParam)); return Answer(hwnd, 0);
    case PSM_SETTITLEW: SetTitle(*s, static_cast<DWORD>(wParam), reinterpret_cast<LPCWSTR>(lParam)); return Answer(hwnd, 0);
    case PSM_SETFINISHTEXTW:
        s->finishText = true;
        if (lParam)
            SetDlgItemTextW(hwnd, ID_WIZFINISH, reinterpret_cast<LPCWSTR>(lParam));
        SyncButtons(*s);
        return Answer(hwnd, 0);
    case PSM_SETNEXTTEXTW:
        if (lParam)
            SetDlgItemTextW(hwnd, ID_WIZNEXT, reinterpret_cast<LPCWSTR>(lParam));
        return Answer(hwnd, 0);
    case PSM_GETTABCONTROL: return Answer(hwnd, reinterpret_cast<LRESULT>(s->tab));
    case PSM_ISDIALOGMESSAGE: {
        // Lets the message loop of a modeless sheet's caller give the sheet its keyboard handling.
        auto *msg = reinterpret_cast<LPMSG>(lParam);
        return Answer(hwnd, msg && IsDialogMessageW(hwnd, msg));
    }
    case PSM_GETCURRENTPAGEHWND:
        return Answer(hwnd, s->ended || !Valid(*s, s->current) ? 0 : reinterpret_cast<LRESULT>(s->pages[s->current].hwnd));
    case PSM_HWNDTOINDEX: return Answer(hwnd, IndexOfHwnd(*s, reinterpret_cast<HWND>(wParam)));
    case PSM_INDEXTOHWND:
        return Answer(hwnd, Valid(*s, static_cast<int>(wParam)) ? reinterpret_cast<LRESULT>(s->pages[wParam].hwnd) : 0);
    case PSM_PAGETOINDEX: return Answer(hwnd, IndexOfPage(*s, reinterpret_cast<HPROPSHEETPAGE>(lParam)));
    case PSM_INDEXTOPAGE:
        return Answer(hwnd, Valid(*s, static_cast<int>(wParam)) ? reinterpret_cast<LRESULT>(s->pages[wParam].page) : 0);
    case PSM_IDTOINDEX: return Answer(hwnd, IndexOfId(*s, lParam));
    case PSM_INDEXTOID: return Answer(hwnd, Valid(*s, static_cast<int>(wParam)) ? IdOf(s->pages[wParam].page) : 0);
    // -1 means the sheet is still open, which keeps it apart from 0 for Cancel.
    case PSM_GETRESULT: return Answer(hwnd, s->ended ? (s->result | s->restartBits) : -1);
    case PSM_RESTARTWINDOWS: s->restartBits |= ID_PSRESTARTWINDOWS; return Answer(hwnd, 0);
    case PSM_REBOOTSYSTEM: s->restartBits |= ID_PSREBOOTSYSTEM; return Answer(hwnd, 0);
    case PSM_RECALCPAGESIZES: return Answer(hwnd, TRUE);
    case PSM_SETHEADERTITLEW:
    case PSM_SETHEADERSUBTITLEW:
        if (Valid(*s, static_cast<int>(wParam))) {
            std::wstring text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
            (message == PSM_SETHEADERTITLEW ? s->pages[wParam].headerTitle : s->pages[wParam].headerSubTitle) = text;
        }
        return Answer(hwnd, 0);
    default: return FALSE;
    }
}

// The sheet's own frame: a dialog in the first page's font.
std::vector<BYTE> SheetTemplate(Sheet &s, DWORD &style)
{
    VnRes::DialogTemplate tpl;
    tpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | WS_CLIPSIBLINGS | DS_CONTEXTHELP;
    tpl.exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    tpl.title = s.caption;
    tpl.hasFont = true;
    tpl.pointSize = 8;
    tpl.weight = 400;
    tpl.faceName = L"MS Shell Dlg";
    // Each dimension is maximised on its own: pages of 200 by 150 and 180 by 190 give 200 by 190.
    // A page whose template cannot be read adds nothing.
    for (const Slot &slot : s.pages) {
        VnRes::DialogTemplate page;
        if (!ReadPageTemplate(slot.page->Psp(), page))
            continue;
        s.pageUnits.cx = std::max<LONG>(s.pageUnits.cx, page.cx);
        s.pageUnits.cy = std::max<LONG>(s.pageUnits.cy, page.cy);
        // The sheet takes the first page's font so that its dialog units match that page's.
        if (page.hasFont && &slot == &s.pages.front()) {
            tpl.pointSize = page.pointSize;
            tpl.weight = page.weight;
            tpl.italic = page.italic;
            tpl.charset = page.charset;
            tpl.faceName = page.faceName;
        }
    }
    if (s.pageUnits.cx == 0 || s.pageUnits.cy == 0)
        s.pageUnits = { PROP_SM_CXDLG, PROP_SM_CYDLG };
    // The frame has no size or controls of its own; InitSheet adds and measures them once the
    // window exists.
    std::vector<BYTE> bytes = WriteDialogTemplate(tpl);
    // The caller may change the frame's style (an embedded sheet is a child).
    if (s.callback)
        s.callback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(bytes.data()));
    // In an extended dialog template the style follows version, signature, help id and extended
    // style: 2 + 2 + 4 + 4 = 12 bytes. It is read after the callback to catch its changes.
    memcpy(&style, bytes.data() + 12, sizeof style);
    return bytes;
}

HWND CreateSheet(Sheet &s)
{
    DWORD style = 0;
    const std::vector<BYTE> bytes = SheetTemplate(s, style);
    HWND hwnd = CreateDialogIndirectParamW(s.hInstance, bytes.data(), s.owner, &SheetProc, reinterpret_cast<LPARAM>(&s));
    if (!hwnd)
        return nullptr;
    // By now WM_INITDIALOG has run, so the callback finds the buttons and the first page in place.
    if (s.callback)
        s.callback(hwnd, PSCB_INITIALIZED, 0);
    return hwnd;
}

} // namespace

HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer)
{
    return NewPage(constPropSheetPagePointer);
}

// For pages that were never given to a sheet; a sheet releases its own.
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPage)
{
    if (!hPage)
        return FALSE;
    ReleasePage(hPage);
    return TRUE;
}

// Builds the Sheet from the header and runs it. A modeless sheet returns its window at once; a
// modal one returns after its loop with 1 or restart bits for success and 0 for cancel. Both give
// -1 on failure, after releasing the pages.
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW lppsph)
{
    if (!lppsph || lppsph->dwSize < offsetof(PROPSHEETHEADERW, pfnCallback))
        return -1;
    EnsureInitialized();
    auto sheet = std::make_unique<Sheet>();
    Sheet &s = *sheet;
    s.flags = lppsph->dwFlags;
    s.hInstance = lppsph->hInstance;
    s.owner = lppsph->hwndParent;
    s.wizard = (s.flags & (PSH_WIZARD | PSH_WIZARD97 | PSH_WIZARD_LITE)) != 0;
    s.modeless = (s.flags & PSH_MODELESS) != 0;
    s.callback = (s.flags & PSH_USECALLBACK) ? lppsph->pfnCallback : nullptr;
    if (lppsph->pszCaption && IS_INTRESOURCE(lppsph->pszCaption)) {
        WCHAR text[256] {};
        LoadStringW(s.hInstance, static_cast<UINT>(reinterpret_cast<UINT_PTR>(lppsph->pszCaption)), text, 256);
        s.caption = text;
    } else if (lppsph->pszCaption) {
        s.caption = lppsph->pszCaption;
    }
    if ((s.flags & PSH_PROPTITLE) && !s.wizard)
        s.caption += L" Properties";
    if (s.flags & PSH_USEPSTARTPAGE) {
        // A numeric start page is not looked up: the name stays empty and the sheet opens at page
        // 0.
        if (lppsph->pStartPage && !IS_INTRESOURCE(lppsph->pStartPage))
            s.startPageName = lppsph->pStartPage;
    } else {
        s.startPage = static_cast<int>(lppsph->nStartPage);
    }
    for (UINT i = 0; i < lppsph->nPages; ++i) {
        HPROPSHEETPAGE page = nullptr;
        if (s.flags & PSH_PROPSHEETPAGE) {
            const auto *base = reinterpret_cast<const BYTE *>(lppsph->ppsp);
            // Pages follow each other, each dwSize bytes long.
            size_t offset = 0;
            // Each page may have its own size, so the offset is summed rather than multiplied.
            // After sizes of 100 and 120, the third page starts at 220.
            for (UINT j = 0; j < i; ++j)
                offset += reinterpret_cast<LPCPROPSHEETPAGEW>(base + offset)->dwSize;
            page = NewPage(reinterpret_cast<LPCPROPSHEETPAGEW>(base + offset));
        } else if (lppsph->phpage) {
            page = lppsph->phpage[i];
        }
        // Pages that could not be made are left out, which moves the later ones down by an index.
        if (page)
            s.pages.push_back(NewSlot(page));
    }
    if (s.modeless) {
        HWND hwnd = CreateSheet(s);
        if (!hwnd) {
            DestroyPages(s);
            return -1;
        }
        // The callback may have made the frame visible already.
        if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE))
            ShowWindow(hwnd, SW_SHOW);
        sheet.release();    // the window owns it now
        return reinterpret_cast<INT_PTR>(hwnd);
    }
    // The loop disables the root window, so the sheet is owned by that same window even if the
    // caller named a child.
    HWND owner = s.owner ? GetAncestor(s.owner, GA_ROOT) : nullptr;
    s.owner = owner;
    HWND hwnd = CreateSheet(s);
    if (!hwnd) {
        DestroyPages(s);
        return -1;
    }
    ShowWindow(hwnd, SW_SHOW);
    RunModalLoop(owner, MSGF_DIALOGBOX, [&](MSG &msg) {
        // The sheet may have ended through a sent message, handled while GetMessageW was waiting,
        // so this is tested before the message is used as well as after.
        if (s.ended || !IsWindow(hwnd))
            return false;
        if (!IsDialogMessageW(hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return !s.ended && IsWindow(hwnd);
    });
    // Restart bits count only after OK or Finish; a cancelled sheet returns 0 even if a page asked
    // for a restart.
    const INT_PTR result = s.ended ? (s.result ? (s.result | s.restartBits) : 0) : 0;
    if (IsWindow(hwnd)) {
        // The owner is enabled before the sheet goes, so that activation can return to it and not
        // to some other window.
        if (owner && IsWindow(owner))
            EnableWindow(owner, TRUE);
        ShowWindow(hwnd, SW_HIDE);
        DestroyWindow(hwnd);
    } else {
        // Normally WM_DESTROY has emptied the list already, and this finds nothing to do.
        DestroyPages(s);
    }
    return result;
}
