// Dialogs from their templates: the dialog font and its units, the window
// and its controls, and the modal loop of DialogBox.
#include "Dialog.h"
#include <user/Modal.h>
#include <vngdi.h>
#include <vnresformat.h>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <cwchar>
#include <map>
#include <tuple>

namespace vn::user {

namespace {

// The dialog font of a template: the faces Windows dialogs name are not
// here, so they go to the metric-compatible sans serif fontconfig offers.
struct DialogFont {
    // Together with the size and weight below, what a template without a font gets from FontOf,
    // and what GetDialogBaseUnits measures.
    std::wstring face { L"MS Shell Dlg" };
    int pixelHeight { 11 };               // 8 points at 96 pixels an inch
    int weight { 400 };
    bool italic { false };
    // Passed on to the LOGFONT of the controls. ToQFont does not read it, so it is not part of the
    // key in BaseUnits.
    BYTE charset { 1 };
};

QFont ToQFont(const DialogFont &font)
{
    static const wchar_t *const kWindowsFaces[] = { L"MS Shell Dlg", L"MS Shell Dlg 2", L"MS Sans Serif",
                                                    L"Microsoft Sans Serif", L"Tahoma", L"Segoe UI", L"System",
                                                    L"Arial", L"" };
    QString family = QString::fromWCharArray(font.face.c_str());
    for (const wchar_t *face : kWindowsFaces)
        if (QString::fromWCharArray(face).compare(family, Qt::CaseInsensitive) == 0) {
            // The listed faces are matched without regard to case and replaced by one name; a face
            // not in the list is asked for as it is.
            family = QStringLiteral("Arial");
            break;
        }
    QFont qfont(family);
    qfont.setStyleHint(QFont::SansSerif);
    // Qt refuses a pixel size of zero or less. A weight of 0 means none given and becomes 400, and
    // others are held within 100 to 900.
    qfont.setPixelSize(std::max(1, font.pixelHeight));
    qfont.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight ? font.weight : 400, 100, 900)));
    qfont.setItalic(font.italic);
    return qfont;
}

// Base units of a font: the average width of the letters, rounded, and
// the height of a line. Measured once per font.
SIZE BaseUnits(const DialogFont &font)
{
    static std::mutex mutex;
    static std::map<std::tuple<std::wstring, int, int, bool>, SIZE> cache;
    const auto key = std::make_tuple(font.face, font.pixelHeight, font.weight, font.italic);
    {
        // The cache is shared by threads. The lock is let go before measuring and taken again to
        // store the result.
        std::lock_guard lock(mutex);
        if (auto it = cache.find(key); it != cache.end())
            return it->second;
    }
    // Without Qt's fonts (a thread without the user interface) the classic
    // dialog font's units stand in.
    SIZE units { 6, 13 };
    if (QGuiApplication::instance() && OnGuiThread()) {
        const QFontMetrics metrics(ToQFont(font));
        const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // The text has 52 letters, so dividing by 26 gives twice the average, and adding 1 before
        // halving rounds it. A width of 340 gives 13, then 14 / 2 = 7; a width of 330 gives 12,
        // then 13 / 2 = 6.
        units.cx = std::max(1, (letters / 26 + 1) / 2);
        units.cy = std::max(1, metrics.height());
        std::lock_guard lock(mutex);
        cache[key] = units;
    }
    return units;
}

DialogFont FontOf(const VnRes::DialogTemplate &tpl)
{
    DialogFont font;
    if (!tpl.hasFont)
        return font;
    if (!tpl.faceName.empty())
        font.face = tpl.faceName;
    // A point size of 0x7FFF asks for the system's message font.
    const int points = tpl.pointSize == 0x7FFF || tpl.pointSize == 0 ? 8 : std::min<int>(tpl.pointSize, 200);
    // Points to pixels at 96 an inch: 8 points are 8 * 96 / 72 = 10.67, rounded to 11. Sizes are
    // capped at 200 points, which is 267 pixels.
    font.pixelHeight = MulDiv(points, 96, 72);
    font.weight = tpl.weight ? tpl.weight : 400;
    font.italic = tpl.italic != 0;
    font.charset = tpl.charset;
    return font;
}

RECT ToPixels(SIZE units, int x, int y, int cx, int cy)
{
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height. The edges are converted, not the size, so that neighbours sharing an edge still meet
    // after rounding. With a base width of 6, x 7 and cx 50 give 11 to 86, and a control starting
    // at x 57 begins at 86 too.
    return { MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(x + cx, units.cx, 4), MulDiv(y + cy, units.cy, 8) };
}

LPCWSTR ClassOfOrdinal(WORD ordinal)
{
    // The predefined class numbers of dialog templates. Null for another number makes the item
    // count as a control that could not be created.
    switch (ordinal) {
    case 0x80: return L"Button";
    case 0x81: return L"Edit";
    case 0x82: return L"Static";
    case 0x83: return L"ListBox";
    case 0x84: return L"ScrollBar";
    case 0x85: return L"ComboBox";
    default: return nullptr;
    }
}

// A control's text: its title, or an ordinal (the resource id of a
// static's icon or bitmap) in the 0xFFFF form the controls read.
std::wstring TitleOf(const VnRes::NameOrOrdinal &title)
{
    if (!title.isOrdinal)
        return title.text;
    return std::wstring { static_cast<wchar_t>(0xFFFF), static_cast<wchar_t>(title.ordinal) };
}

void CenterIn(RECT &rect, const RECT &area)
{
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    rect.left = area.left + (area.right - area.left - w) / 2;
    rect.top = area.top + (area.bottom - area.top - h) / 2;
    // Keeps the top left corner on the screen when the rectangle is larger than the area: a width
    // of 1000 centered in 800 would start at -100 and starts at 0 instead. The size stays as it
    // was.
    rect.left = std::max<LONG>(rect.left, 0);
    rect.top = std::max<LONG>(rect.top, 0);
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
}

} // namespace

// Makes the dialog of a parsed template; null when a part fails.
HWND CreateDialogFromTemplate(HINSTANCE hInstance, const VnRes::DialogTemplate &tpl, HWND parent, DLGPROC proc,
                              LPARAM param)
{
    EnsureInitialized();
    EnsureGuiApplication();
    DWORD style = tpl.style;
    DWORD exStyle = tpl.exStyle;
    if (style & DS_CONTROL) {
        // A dialog inside another (a page, a pane): a control parent without a frame.
        style &= ~(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    if (style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    const bool child = (style & WS_CHILD) != 0;
    // Checked before anything is made, so there is nothing to undo on this return.
    if (child && !IsWindow(parent)) {
        SetLastError(1406); // ERROR_TLW_WITH_WSCHILD
        return nullptr;
    }
    // A popup is owned by a top-level window, so a parent that is itself a child is replaced by
    // its root.
    const HWND owner = !child && parent ? GetAncestor(parent, GA_ROOT) : nullptr;

    const DialogFont font = FontOf(tpl);
    // Base units of 4 by 8 make ToPixels return its numbers unchanged, which is how pixel
    // templates share the code below.
    const SIZE units = (style & DS_USEPIXELS) ? SIZE { 4, 8 } : BaseUnits(font);

    // The template's rectangle is the client area; the frame comes around it.
    RECT rect = ToPixels(units, tpl.x, tpl.y, tpl.cx, tpl.cy);
    // The client rectangle is moved to 0,0, grown by the frame, and moved back to 0,0. If the
    // frame makes it -3,-26 to 303,203, the window is 306 by 229. The template's position is added
    // afterwards and so places the outer corner, not the client area.
    OffsetRect(&rect, -rect.left, -rect.top);
    AdjustWindowRectEx(&rect, style, !tpl.menu.empty(), exStyle);
    OffsetRect(&rect, -rect.left, -rect.top);
    POINT origin { MulDiv(tpl.x, units.cx, 4), MulDiv(tpl.y, units.cy, 8) };
    if (!child) {
        // A popup's position counts from its owner's client area.
        if (owner)
            ClientToScreen(owner, &origin);
    }
    OffsetRect(&rect, origin.x, origin.y);
    // Centering replaces the template's position: over the owner's window when that is visible,
    // otherwise on the screen.
    if (!child && (style & (DS_CENTER | DS_CENTERMOUSE))) {
        RECT area { 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) };
        if (owner && IsWindowVisible(owner))
            GetWindowRect(owner, &area);
        CenterIn(rect, area);
    }

    HMENU menu = nullptr;
    // For a child window the menu parameter of CreateWindowExW is its id, so a child dialog loads
    // no menu.
    if (!tpl.menu.empty() && !child) {
        menu = tpl.menu.isOrdinal ? LoadMenuW(hInstance, MAKEINTRESOURCEW(tpl.menu.ordinal))
                                  : LoadMenuW(hInstance, tpl.menu.text.c_str());
    }
    std::wstring className;
    LPCWSTR cls = L"#32770";
    if (tpl.windowClass.isOrdinal) {
        cls = reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(tpl.windowClass.ordinal));
    } else if (!tpl.windowClass.text.empty()) {
        // className is declared outside this block because cls points into it until the window is
        // made.
        className = tpl.windowClass.text;
        cls = className.c_str();
    }

    // Made hidden whatever the template says, so that the dialog appears at the end with its
    // controls in place and WM_INITDIALOG done.
    HWND hwnd = CreateWindowExW(exStyle, cls, tpl.title.c_str(), style & ~WS_VISIBLE, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, child ? parent : owner,
                                child ? nullptr : menu, hInstance, reinterpret_cast<LPVOID>(param));
    if (!hwnd) {
        // No window took the menu over, so it is still ours to destroy.
        if (menu)
            DestroyMenu(menu);
        return nullptr;
    }
    {
        std::lock_guard lock(DialogLock());
        AddDialog(hwnd).baseUnits = units;
    }
    // Set after creation, so the messages sent from within CreateWindowExW come too early for the
    // caller's dialog procedure. It is in place before WM_SETFONT and WM_INITDIALOG.
    SetWindowLongPtrW(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (OnGuiThread())
        if (QWidget *widget = WidgetOf(hwnd))
            widget->setFont(ToQFont(font));

    HFONT hfont = nullptr;
    if (tpl.hasFont) {
        // The controls get a font handle of the drawing layer.
        LOGFONTW lf {};
        // A negative height asks for the height of the characters, not of the cell, matching the
        // pixel size given to Qt.
        lf.lfHeight = -font.pixelHeight;
        lf.lfWeight = font.weight;
        lf.lfItalic = font.italic ? 1 : 0;
        lf.lfCharSet = font.charset;
        // Copies at most 31 characters; the zeroed structure supplies the terminator for a longer
        // name.
        wcsncpy(lf.lfFaceName, font.face.c_str(), LF_FACESIZE - 1);
        hfont = CreateFontIndirectW(&lf);
        if (hfont) {
            std::lock_guard lock(DialogLock());
            if (DialogInfo *info = FindDialog(hwnd)) {
                info->font = hfont;
                info->ownFont = true;
            }
        }
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(hfont), FALSE);
    }

    // The controls are made in template order, each with a rectangle in the same base units as the
    // dialog. WS_CHILD is added whatever the item's style says, and the id is cut to 16 bits.
    for (const VnRes::DialogItem &item : tpl.items) {
        std::wstring itemClass;
        LPCWSTR itemCls = nullptr;
        if (item.windowClass.isOrdinal) {
            itemCls = ClassOfOrdinal(item.windowClass.ordinal);
        } else {
            itemClass = item.windowClass.text;
            itemCls = itemClass.c_str();
        }
        const std::wstring title = TitleOf(item.title);
        const RECT r = ToPixels(units, item.x, item.y, item.cx, item.cy);
        HWND control = itemCls ? CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, itemCls, title.c_str(),
                                                 item.style | WS_CHILD, r.left, r.top, r.right - r.left,
                                                 r.bottom - r.top, hwnd,
                                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id & 0xFFFF)),
                                                 hInstance,
                                                 item.creationData.empty()
                                                     ? nullptr
                                                     : const_cast<BYTE *>(item.creationData.data()))
                               : nullptr;
        // Creating a control can run code that destroys the dialog. Its handle is then dead, so
        // there is nothing left to destroy here.
        if (!IsWindow(hwnd))
            return nullptr;
        // One missing control fails the whole dialog, unless DS_NOFAILCREATE lets it go on without
        // that control. The error is set after DestroyWindow, which could otherwise overwrite it.
        if (!control) {
            if (style & DS_NOFAILCREATE)
                continue;
            DestroyWindow(hwnd);
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
        if (hfont)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(hfont), FALSE);
    }

    HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    // WM_INITDIALOG may end or destroy the dialog, hence the IsWindow tests here and below. The
    // first control is looked up a second time because the procedure may have disabled, hidden or
    // added controls.
    if (SendMessageW(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(hwnd)) {
        // The dialog's procedure left the focus to us.
        first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
        // A hidden child dialog does not pull the focus away from the window around it. A popup
        // gets its focus set even while hidden.
        if (first && (style & WS_VISIBLE || !child))
            SendMessageW(hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
    }
    if (!IsWindow(hwnd))
        return nullptr;
    if (style & WS_VISIBLE) {
        // A child is shown without being activated; a popup becomes the active window.
        ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOWNORMAL);
        UpdateWindow(hwnd);
    }
    return hwnd;
}

namespace {

bool TemplateBytes(HINSTANCE hInstance, LPCWSTR name, const BYTE *&data, size_t &size)
{
    HRSRC found = FindResourceW(hInstance, name, RT_DIALOG);
    if (!found) {
        SetLastError(1814); // ERROR_RESOURCE_NAME_NOT_FOUND
        return false;
    }
    HGLOBAL loaded = LoadResource(hInstance, found);
    // Points into the loaded resource, so the caller has nothing to free. A false return covers
    // both a name not found and a resource that could not be loaded.
    data = loaded ? static_cast<const BYTE *>(LockResource(loaded)) : nullptr;
    size = SizeofResource(hInstance, found);
    return data != nullptr;
}

HWND CreateFromBytes(HINSTANCE hInstance, const void *data, size_t size, HWND parent, DLGPROC proc, LPARAM param)
{
    VnRes::DialogTemplate tpl;
    // Both the resource and the in-memory form come through here; the parser gets the size as its
    // limit.
    if (!data || !VnRes::ParseDialogTemplate(data, size, tpl)) {
        SetLastError(1813); // ERROR_RESOURCE_TYPE_NOT_FOUND: the template is not one
        return nullptr;
    }
    return CreateDialogFromTemplate(hInstance, tpl, parent, proc, param);
}

INT_PTR RunDialog(HWND dialog, HWND parent)
{
    // Lets the callers pass the result of the creation straight in: a failed dialog becomes -1.
    if (!dialog)
        return -1;
    const HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    {
        std::lock_guard lock(DialogLock());
        if (DialogInfo *info = FindDialog(dialog))
            info->modal = true;
    }
    // A record that is gone counts as ended, so the loop also stops for a dialog destroyed without
    // EndDialog. The lock is needed because EndDialog may come from another thread.
    const auto ended = [dialog] {
        std::lock_guard lock(DialogLock());
        const DialogInfo *info = FindDialog(dialog);
        return !info || info->ended;
    };
    // A dialog ended during WM_INITDIALOG is not shown and runs no loop; its result is read below
    // as usual.
    if (!ended()) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        RunModalLoop(owner, MSGF_DIALOGBOX, [&](MSG &msg) {
            if (!IsWindow(dialog))
                return false;
            // The dialog gets the first look, for keys such as Tab, Enter and Escape. What it
            // handles must not be dispatched again.
            if (!IsDialogMessageW(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            return !ended();
        });
    }
    // Stays -1 when the dialog went away without EndDialog. The result is copied before
    // DestroyWindow below, while the record can still be found.
    INT_PTR result = -1;
    {
        std::lock_guard lock(DialogLock());
        if (const DialogInfo *info = FindDialog(dialog); info && info->ended)
            result = info->result;
    }
    // The owner is enabled again before the dialog goes, so that it takes the activation.
    if (owner && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        // Activation moves to the owner only from the dialog itself or from nothing; another
        // active window of this thread keeps it.
        if (GetActiveWindow() == dialog || !GetActiveWindow())
            SetActiveWindow(owner);
    }
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    return result;
}

} // namespace

} // namespace vn::user

using namespace vn::user;

namespace vn::user {
void DeleteDialogFont(HFONT font)
{
    if (font)
        DeleteObject(font);
}
} // namespace vn::user

LONG GetDialogBaseUnits()
{
    // Comes first so that BaseUnits has an application to measure with. The width is in the low
    // word of the result and the height in the high word.
    EnsureGuiApplication();
    const SIZE units = BaseUnits(DialogFont {});
    return MAKELONG(units.cx, units.cy);
}

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam)
{
    const BYTE *data;
    size_t size;
    if (!TemplateBytes(hInstance, lpTemplateName, data, size))
        return nullptr;
    // A modeless dialog keeps the WS_VISIBLE of its template, unlike the modal ones below.
    return CreateFromBytes(hInstance, data, size, hWndParent, lpDialogFunc, dwInitParam);
}

HWND CreateDialogIndirectParamW(HINSTANCE hInstance, const void *lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc,
                                LPARAM dwInitParam)
{
    return CreateFromBytes(hInstance, lpTemplate, kUnsizedTemplate, hWndParent, lpDialogFunc, dwInitParam);
}

INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam)
{
    const BYTE *data;
    size_t size;
    if (!TemplateBytes(hInstance, lpTemplateName, data, size))
        return -1;
    // Parsed here and not through CreateFromBytes, because the style has to be changed between
    // parsing and creation.
    VnRes::DialogTemplate tpl;
    if (!VnRes::ParseDialogTemplate(data, size, tpl))
        return -1;
    // A modal dialog shows when its loop starts, whatever its template says.
    tpl.style &= ~WS_VISIBLE;
    return RunDialog(CreateDialogFromTemplate(hInstance, tpl, hWndParent, lpDialogFunc, dwInitParam), hWndParent);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, const void *hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    VnRes::DialogTemplate tpl;
    if (!hDialogTemplate || !VnRes::ParseDialogTemplate(hDialogTemplate, kUnsizedTemplate, tpl))
        return -1;
    // Cleared as in DialogBoxParamW: RunDialog shows the dialog, and does so only if it was not
    // already ended.
    tpl.style &= ~WS_VISIBLE;
    return RunDialog(CreateDialogFromTemplate(hInstance, tpl, hWndParent, lpDialogFunc, dwInitParam), hWndParent);
}
