/*
 * Builds a row of image buttons from a description and keeps it laid out, enabled and drawn.
 * Create copies the description, finds a place and creates the window; during that call OnCreate
 * loads the images and makes one button per table entry, and OnSize then gives each button an
 * equal slot. Table and button array run in parallel, so an index found by command id serves both.
 * DeleteButtons frees both and resets the description. Clicks go to the owner window when one is
 * set, otherwise along the usual MFC route.
 */
#include "AVUI/ButtonBar.h"

#include "AVUI/Module.h"
#include "CaptureUIRes.h"

#include <new>

namespace QuarnAV::UI {

CRect DestroyStaticAndGetRect(CWnd* parent, UINT id)
{
    CRect rect;
    CWnd* placeholder = parent != nullptr ? parent->GetDlgItem(id) : nullptr;
    if (placeholder == nullptr)
        return rect;
    // The place must be read before the placeholder is destroyed, and converted because a child
    // window is positioned in its parent's client coordinates.
    placeholder->GetWindowRect(rect);
    parent->ScreenToClient(rect);
    placeholder->DestroyWindow();
    return rect;
}

IMPLEMENT_DYNAMIC(CButtonBar, CWnd)

BEGIN_MESSAGE_MAP(CButtonBar, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CButtonBar::~CButtonBar()
{
    DeleteButtons();
    m_owner = nullptr;
}

BOOL CButtonBar::Create(UINT id, const tagBar& bar, CWnd* parent, const RECT* rect, bool fit)
{
    // All of this must be in place before CWnd::Create, which runs OnCreate before it returns.
    m_bitmap = bar.bitmap;
    m_count = bar.count;
    m_imageWidth = bar.imageWidth;
    m_hotOffset = bar.hotOffset;
    m_disabledOffset = bar.disabledOffset;
    delete[] m_table;
    // The bar owns a copy because SetButtonImage changes entries, while the description passed in
    // is constant and may be shared.
    m_table = new (std::nothrow) tagButton[m_count > 0 ? m_count : 1];
    if (m_table == nullptr) {
        DeleteButtons();
        return FALSE;
    }
    for (int i = 0; i < m_count; ++i)
        m_table[i] = bar.buttons[i];

    CRect place = rect != nullptr ? CRect(*rect) : DestroyStaticAndGetRect(parent, id);
    if (fit && !place.IsRectEmpty() && m_count > 0) {
        // Rounds down to whole slots: 100 pixels for three buttons become 99, unless the minimum
        // of image width plus 4 per button is larger.
        int width = m_count * (place.Width() / m_count);
        width = std::max(width, m_count * (m_measuredWidth + 4));
        const int height = std::max(static_cast<int>(place.Height()), m_measuredHeight + 4);
        place.right = place.left + width;
        place.bottom = place.top + height;
    }
    return CWnd::Create(AfxRegisterWndClass(0), nullptr, WS_CHILD | WS_VISIBLE, place, parent, id);
}

int CButtonBar::OnCreate(LPCREATESTRUCT create)
{
    QUIUtil::CreateTrueColourImageList(m_images, m_bitmap, m_imageWidth, RGB(255, 0, 255));
    // Holds a button that is not yet in m_buttons. It is cleared once the array has taken the
    // button, so after a failure each button is deleted exactly once.
    QUIHotButton* building = nullptr;
    try {
        m_buttons.SetSize(m_count);
        for (int i = 0; i < m_count; ++i) {
            const tagButton& entry = m_table[i];
            building = CreateButton((entry.styleFlag & 0xFF) != 0);
            // The buttons start with no size; OnSize places them when WM_SIZE follows. Throwing
            // here sends a failed window through the same cleanup as a failed allocation.
            if (!building->Create(entry.text, 0, CRect(0, 0, 0, 0), this, entry.command))
                AfxThrowResourceException();
            // The hot and disabled pictures lie at fixed distances from the normal one: with
            // offsets 3 and 6, image 1 uses 4 and 7.
            building->SetImages(&m_images, entry.image, entry.image + m_hotOffset, entry.image + m_disabledOffset);
            m_buttons[i] = building;
            building = nullptr;
        }
    } catch (CException* e) {
        e->Delete();
        DeleteButtons();
        delete building;
        return -1;
    }
    IMAGEINFO info {};
    if (m_images.GetSafeHandle() != nullptr && m_images.GetImageInfo(0, &info))
        m_measuredHeight = info.rcImage.bottom - info.rcImage.top;
    m_measuredWidth = m_imageWidth;
    return CWnd::OnCreate(create);
}

void CButtonBar::OnSize(UINT, int cx, int cy)
{
    // Also keeps the division below from dividing by zero.
    if (m_count <= 0)
        return;
    const int slot = cx / m_count;
    for (int i = 0; i < m_buttons.GetSize(); ++i)
        if (QUIHotButton* button = m_buttons[i]; button != nullptr && button->GetSafeHwnd() != nullptr)
            button->MoveWindow(i * slot, 0, slot, cy, TRUE);
}

CSize CButtonBar::GetBestSize(CSize size, bool unlimitedWidth) const
{
    if (m_count <= 0)
        return size;
    CSize best;
    best.cx = std::max(m_count * (size.cx / m_count), m_count * (m_measuredWidth + 4));
    best.cy = std::max(static_cast<int>(size.cy), m_measuredHeight + 4);
    // Caps each button at twice the height. For three buttons, a width of 600 and a resulting
    // height of 20 give 120.
    if (!unlimitedWidth)
        best.cx = std::min(static_cast<int>(best.cx), 2 * best.cy * m_count);
    return best;
}

QUIHotButton* CButtonBar::GetButton(int index) const
{
    // The range test also catches the -1 of FindButtonIndexFromId, so callers can chain the two
    // and test only for null.
    return index >= 0 && index < m_buttons.GetSize() ? m_buttons[index] : nullptr;
}

QUIHotButton* CButtonBar::CreateButton(bool styleFlag) const
{
    return new QUIHotButton(styleFlag ? 1 : 0);
}

int CButtonBar::FindButtonIndexFromId(UINT id) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_table != nullptr && m_table[i].command == id)
            return i;
    return -1;
}

void CButtonBar::DeleteButtons()
{
    for (int i = 0; i < m_buttons.GetSize(); ++i)
        delete m_buttons[i];
    // Emptying the array and zeroing the count leaves lookups and layout with nothing to do, and
    // makes a second call harmless.
    m_buttons.RemoveAll();
    delete[] m_table;
    m_table = nullptr;
    m_bitmap = 0;
    m_count = 0;
    m_imageWidth = 0;
    m_hotOffset = 0;
    m_disabledOffset = 0;
}

void CButtonBar::EnableButtons(bool enable)
{
    if (GetSafeHwnd() == nullptr)
        return;
    for (int i = 0; i < m_buttons.GetSize(); ++i)
        if (QUIHotButton* button = m_buttons[i]; button != nullptr && button->GetSafeHwnd() != nullptr)
            button->EnableWindow(enable);
}

void CButtonBar::EnableButton(UINT id, bool enable)
{
    QUIHotButton* button = GetButton(FindButtonIndexFromId(id));
    if (button != nullptr && GetSafeHwnd() != nullptr && button->GetSafeHwnd() != nullptr)
        button->EnableWindow(enable);
}

bool CButtonBar::IsButtonPressed(UINT id) const
{
    const QUIHotButton* button = GetButton(FindButtonIndexFromId(id));
    return button != nullptr && button->IsPressed();
}

void CButtonBar::SetPressed(int index, bool pressed)
{
    QUIHotButton* button = GetButton(index);
    if (button == nullptr || button->IsPressed() == pressed)
        return;
    button->SetPressed(pressed);
    if (button->GetSafeHwnd() != nullptr) {
        button->Invalidate();
        // Paints the new state at once; Invalidate alone would wait until the message queue has
        // nothing more pressing.
        button->UpdateWindow();
    }
}

void CButtonBar::SetButtonPressed(UINT id, bool pressed)
{
    SetPressed(FindButtonIndexFromId(id), pressed);
}

void CButtonBar::SetButtonsPressed(bool pressed)
{
    for (int i = 0; i < m_buttons.GetSize(); ++i)
        SetPressed(i, pressed);
}

void CButtonBar::SetButtonImage(UINT id, UINT image)
{
    const int index = FindButtonIndexFromId(id);
    QUIHotButton* button = GetButton(index);
    if (button == nullptr)
        return;
    m_table[index].image = static_cast<int>(image);
    const int base = static_cast<int>(image);
    button->SetImages(&m_images, base, base + m_hotOffset, base + m_disabledOffset);
    if (button->GetSafeHwnd() != nullptr)
        button->Invalidate();
}

BOOL CButtonBar::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // Code 0 is a plain click or command. Other codes, such as MFC's command update queries, keep
    // the normal route.
    if (m_owner != nullptr && m_owner->GetSafeHwnd() != nullptr && code == 0)
        return static_cast<BOOL>(m_owner->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(extra)));
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

IMPLEMENT_DYNAMIC(CCaptureControls, CButtonBar)

const CButtonBar::tagBar& CCaptureControls::Description()
{
    static const tagButton buttons[] = {
        { ID_AVUI_CAPTURE_STANDBY, 1, IDS_AVUI_STANDBY, 0 },
        { ID_AVUI_CAPTURE_RECORD, 0, IDS_AVUI_CAPTURE, 0 },
        { ID_AVUI_CAPTURE_STOP, 2, IDS_AVUI_STOP, 0 },
    };
    // The first 3 must equal the number of rows above, since Create copies that many. The last two
    // put the hot images at 3 to 5 and the disabled ones at 6 to 8.
    static const tagBar bar { IDB_AVUI_CAPTURE_CONTROLS, 3, 24, buttons, 3, 6 };
    return bar;
}

BOOL CCaptureControls::Create(UINT id, CWnd* parent, const RECT* rect, bool fit)
{
    // Must stay alive until Create returns, because OnCreate loads the bitmap and button texts by
    // resource id during that call.
    CResourceScope resources;
    return CButtonBar::Create(id, Description(), parent, rect, fit);
}

} // namespace QuarnAV::UI
