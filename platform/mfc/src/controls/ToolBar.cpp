/*
 * Runs a tool bar whose buttons live in the window control, not in a list of its own, so they are
 * read back by index whenever needed. Sizes are kept in the object and sent when the window
 * exists. LoadToolBar reads sizes and ids from a resource, sets the buttons and then adds the
 * images. During idle updates OnUpdateCmdUI offers each button to the bar itself and then to the
 * frame, with a CToolCmdUI turning the answers into button styles. CalcFixedLayout reports the
 * size that docking needs.
 */
#include "windows/WndState.h"
#include "afxpriv.h"
#include "afxbars.h"
#include <vector>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
END_MESSAGE_MAP()

namespace {

// Tool bar buttons' states for CCmdUI.
class CToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override
    {
        // Records that a handler has decided the state, so DoUpdate does not apply its own
        // default.
        m_bEnableChanged = TRUE;
        auto *pToolBar = static_cast<CToolBar *>(m_pOther);
        UINT nNewStyle = pToolBar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~TBBS_DISABLED;
        // A button disabled while held down also loses its pressed state, or it would go on
        // looking pushed in.
        if (!bOn)
            nNewStyle = (nNewStyle | TBBS_DISABLED) & ~TBBS_PRESSED;
        pToolBar->SetButtonStyle(static_cast<int>(m_nIndex), nNewStyle);
    }
    void SetCheck(int nCheck) override
    {
        auto *pToolBar = static_cast<CToolBar *>(m_pOther);
        // The two marks exclude each other, so both are cleared first: 0 leaves neither, 1 sets
        // checked and 2 sets indeterminate.
        UINT nNewStyle = pToolBar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (nCheck == 1)
            nNewStyle |= TBBS_CHECKED;
        else if (nCheck == 2)
            nNewStyle |= TBBS_INDETERMINATE;
        // Once a handler calls SetCheck, the button becomes a check button, even when it is being
        // unchecked.
        pToolBar->SetButtonStyle(static_cast<int>(m_nIndex), nNewStyle | TBBS_CHECKBOX);
    }
    // Command handlers are often shared with menus, whose item text must not end up on the
    // buttons.
    void SetText(LPCTSTR) override {}
};

} // namespace

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

BOOL CToolBar::Create(CWnd *pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, CRect(1, 1, 1, 1), nID);
}

BOOL CToolBar::CreateEx(CWnd *pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID)
{
    SetBorders(rcBorders.left, rcBorders.top, rcBorders.right, rcBorders.bottom);
    AttachToFrame(pParentWnd, dwStyle);
    const DWORD windowStyle = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER
                              | CCS_NORESIZE | WS_CHILD;
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEW, nullptr, windowStyle, 0, 0, 100, m_sizeButton.cy + 4,
                        pParentWnd->GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID))))
        return FALSE;
    // The control must learn the structure's size before any button is added, since that tells it
    // which layout of TBBUTTON to expect.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    // Sizes set before the window existed were only stored; this sends them to the new control.
    SetSizes(m_sizeButton, m_sizeImage);
    return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    if (m_hWnd) {
        // The image size has to reach the control before any bitmap is added, because it is used
        // to cut the strip into images.
        SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(sizeImage.cx, sizeImage.cy));
        SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(sizeButton.cx, sizeButton.cy));
        Invalidate();
    }
}

void CToolBar::SetHeight(int cyHeight)
{
    // A bar height of 32 with borders of 1 and 1 leaves buttons 30 high; a height smaller than the
    // borders gives 1.
    m_sizeButton.cy = std::max(cyHeight - m_cyTopBorder - m_cyBottomBorder, 1);
    SetSizes(m_sizeButton, m_sizeImage);
}

BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell)
{
    // With a null instance the second member is read as a bitmap handle rather than a resource id.
    TBADDBITMAP add { nullptr, reinterpret_cast<UINT_PTR>(hbmImageWell) };
    return SendMessage(TB_ADDBITMAP, 0, reinterpret_cast<LPARAM>(&add)) != -1;
}

BOOL CToolBar::SetButtons(const UINT *lpIDArray, int nIDCount)
{
    // The old buttons go first.
    for (int n = static_cast<int>(SendMessage(TB_BUTTONCOUNT)); n > 0; --n)
        SendMessage(TB_DELETEBUTTON, 0);
    // No ids means an empty bar, which counts as success.
    if (!lpIDArray || nIDCount <= 0)
        return TRUE;
    std::vector<TBBUTTON> buttons(static_cast<size_t>(nIDCount));
    // Separators use up no image: for a button, a separator and a button, the buttons take images
    // 0 and 1.
    int iImage = 0;
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON &button = buttons[static_cast<size_t>(i)];
        button.idCommand = static_cast<int>(lpIDArray[i]);
        button.iString = -1;
        if (lpIDArray[i] == ID_SEPARATOR) {
            button.fsStyle = TBSTYLE_SEP;
            // For a separator this field is its width in pixels, not an image.
            button.iBitmap = 8;
        } else {
            button.fsStyle = TBSTYLE_BUTTON;
            button.fsState = TBSTATE_ENABLED;
            button.iBitmap = iImage++;
        }
    }
    return SendMessage(TB_ADDBUTTONSW, static_cast<WPARAM>(nIDCount), reinterpret_cast<LPARAM>(buttons.data())) != 0;
}

BOOL CToolBar::SetButtonsFromResource(const BYTE *pData, size_t nSize)
{
    // WORD version (1), WORD width, WORD height, WORD count, then the ids.
    auto word = [pData](size_t at) { return static_cast<WORD>(pData[at] | pData[at + 1] << 8); };
    // The size is tested before the first read, so a block shorter than the 8-byte header is
    // refused unread.
    if (!pData || nSize < 8 || word(0) != 1)
        return FALSE;
    const WORD count = word(6);
    // Three ids need 8 + 3 * 2 = 14 bytes; a count that runs past the data is refused before any
    // id is read.
    if (nSize < 8 + static_cast<size_t>(count) * 2)
        return FALSE;
    std::vector<UINT> ids(count);
    for (WORD i = 0; i < count; ++i)
        ids[i] = word(8 + static_cast<size_t>(i) * 2);
    // Images of 16 by 15 give buttons of 23 by 22. This comes before the buttons and images are
    // added, as the control needs the sizes first.
    SetSizes(CSize(word(2) + 7, word(4) + 7), CSize(word(2), word(4)));
    return SetButtons(ids.data(), count);
}

int CToolBar::CommandToIndex(UINT nIDFind) const { return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, nIDFind)); }

TBBUTTON CToolBar::Button(int nIndex) const
{
    // A bad index leaves the structure zeroed, so callers then see id 0 and a state without the
    // enabled bit.
    TBBUTTON button {};
    SendMessage(TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&button));
    return button;
}

UINT CToolBar::GetItemID(int nIndex) const
{
    const TBBUTTON button = Button(nIndex);
    // Separators report ID_SEPARATOR whatever command id the control holds for them.
    return (button.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : static_cast<UINT>(button.idCommand);
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    // The style goes in the low word and the state in the high word, with the enabled bit flipped:
    // an enabled plain button reads as 0, and a disabled one has TBBS_DISABLED set.
    const TBBUTTON button = Button(nIndex);
    // The enabled state reads inverted, as TBBS_DISABLED.
    return MAKELONG(button.fsStyle, button.fsState ^ TBSTATE_ENABLED);
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    TBBUTTON button = Button(nIndex);
    // The same flip turns the style's disabled bit back into the control's enabled bit, undoing
    // GetButtonStyle.
    const BYTE state = static_cast<BYTE>(HIWORD(nStyle) ^ TBSTATE_ENABLED);
    const BYTE style = static_cast<BYTE>(LOWORD(nStyle));
    // Style and state are each sent only when they differ, so repeated idle updates do not repaint
    // the buttons.
    if (button.fsStyle != style) {
        TBBUTTONINFOW info {};
        info.cbSize = sizeof(info);
        info.dwMask = TBIF_STYLE | TBIF_BYINDEX;
        info.fsStyle = style;
        SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&info));
    }
    // This message finds the button by command id, unlike the one above, which goes by index.
    if (button.fsState != state)
        SendMessage(TB_SETSTATE, static_cast<WPARAM>(button.idCommand), MAKELONG(state, 0));
}

void CToolBar::GetButtonInfo(int nIndex, UINT &nID, UINT &nStyle, int &iImage) const
{
    const TBBUTTON button = Button(nIndex);
    nID = static_cast<UINT>(button.idCommand);
    nStyle = MAKELONG(button.fsStyle, button.fsState ^ TBSTATE_ENABLED);
    // For a separator this is its width rather than an image number.
    iImage = button.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage)
{
    TBBUTTONINFOW info {};
    info.cbSize = sizeof(info);
    // TBIF_BYINDEX makes the control take nIndex as a position; without it the number would be
    // looked up as a command id.
    info.dwMask = TBIF_COMMAND | TBIF_IMAGE | TBIF_STYLE | TBIF_STATE | TBIF_BYINDEX;
    info.idCommand = static_cast<int>(nID);
    info.iImage = iImage;
    info.fsStyle = static_cast<BYTE>(LOWORD(nStyle));
    info.fsState = static_cast<BYTE>(HIWORD(nStyle) ^ TBSTATE_ENABLED);
    SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&info));
}

BOOL CToolBar::SetButtonText(int nIndex, LPCTSTR lpszText)
{
    TBBUTTONINFOW info {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_TEXT | TBIF_BYINDEX;
    // Null is sent as an empty string, which clears the button's text.
    info.pszText = const_cast<LPWSTR>(lpszText ? lpszText : L"");
    return SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&info)) != 0;
}

CString CToolBar::GetButtonText(int nIndex) const
{
    wchar_t text[256] = {};
    TBBUTTONINFOW info {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_TEXT | TBIF_BYINDEX;
    info.pszText = text;
    // Room for 255 characters and the terminator; if the control has no text to give, the zeroed
    // buffer returns an empty string.
    info.cchText = 256;
    SendMessage(TB_GETBUTTONINFOW, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&info));
    return text;
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // Docked on a side, the buttons stand in a column.
    if (m_hWnd) {
        const DWORD style = static_cast<DWORD>(SendMessage(TB_GETSTYLE));
        // True when the control's direction is the opposite of the one asked for. The switch comes
        // before measuring, since the button rectangles below depend on it.
        if (((style & CCS_VERT) != 0) == (bHorz != FALSE))
            SendMessage(TB_SETSTYLE, 0, static_cast<LPARAM>(bHorz ? style & ~CCS_VERT : style | CCS_VERT));
    }
    // A row (or column) of buttons, stretched along the frame's edge.
    int length = 0;
    const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
    for (int i = 0; i < count; ++i) {
        RECT item {};
        GetItemRect(i, &item);
        // Rectangles start at the bar's own origin, so the furthest right or bottom edge is the
        // length of the whole row or column.
        length = std::max<int>(length, bHorz ? item.right : item.bottom);
    }
    // A row of buttons 22 high with borders of 1 and 1 comes to 22 + 1 + 1 + 2 = 26.
    const int thickness = (bHorz ? m_sizeButton.cy : m_sizeButton.cx) + m_cyTopBorder + m_cyBottomBorder + 2;
    if (bHorz)
        return CSize(bStretch ? 32767 : length + m_cxLeftBorder + m_cxRightBorder, thickness);
    return CSize(thickness, bStretch ? 32767 : length + m_cyTopBorder + m_cyBottomBorder);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd *pTarget, BOOL bDisableIfNoHndler)
{
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(SendMessage(TB_BUTTONCOUNT));
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        const TBBUTTON button = Button(static_cast<int>(state.m_nIndex));
        // Separators carry no command, so there is nothing to update.
        if (button.fsStyle & TBSTYLE_SEP)
            continue;
        state.m_nID = static_cast<UINT>(button.idCommand);
        // The bar itself may update its buttons.
        if (CWnd::OnCmdMsg(0, MAKELONG(static_cast<int>(CN_UPDATE_COMMAND_UI), WM_COMMAND + WM_REFLECT_BASE), &state, nullptr))
            continue;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
    // Controls placed on the bar, such as a combo box, are not buttons and are updated here
    // instead.
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

#if defined(RT_BITMAP) && defined(RT_MENU)
BOOL CToolBar::LoadToolBar(LPCTSTR lpszResourceName)
{
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCEW(241));
    HRSRC hRsrc = ::FindResourceW(hInst, lpszResourceName, MAKEINTRESOURCEW(241));
    if (!hRsrc)
        return FALSE;
    HGLOBAL hGlobal = ::LoadResource(hInst, hRsrc);
    const auto *pData = hGlobal ? static_cast<const BYTE *>(::LockResource(hGlobal)) : nullptr;
    // The buttons come before the images, because reading them also sets the image size that
    // LoadBitmap depends on.
    if (!pData || !SetButtonsFromResource(pData, ::SizeofResource(hInst, hRsrc)))
        return FALSE;
    // Without its images the bar still works: the buttons show their text.
    LoadBitmap(lpszResourceName);
    return TRUE;
}

BOOL CToolBar::LoadBitmap(LPCTSTR lpszResourceName)
{
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
    HBITMAP hbm = ::LoadBitmapW(hInst, lpszResourceName);
    if (!hbm)
        return FALSE;
    // The bar keeps its own copy of the pixels.
    const BOOL ok = SetBitmap(hbm);
    ::DeleteObject(hbm);
    return ok;
}
#else
// TOOLBAR resources and their bitmaps need the resource and drawing layers.
BOOL CToolBar::LoadToolBar(LPCTSTR) { return FALSE; }
BOOL CToolBar::LoadBitmap(LPCTSTR) { return FALSE; }
#endif
