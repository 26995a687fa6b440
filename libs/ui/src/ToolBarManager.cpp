/*
 * Keeps a frame's tool bars, their button definitions and the control windows that sit on the
 * bars. Create has to come first: DefineDefaultToolBar refuses to work without a frame, and
 * SetBarButtons looks up each command in the definitions copied there to see whether it needs a
 * flyout or a control window. Bars are found by bar ID in m_bars, controls by command ID in
 * m_controls, so a command has a single control that is handed from bar to bar. SaveLayout writes
 * one registry value per bar, and LoadLayout applies it to the bars already defined.
 */
#include <QUI/ToolBarManager.h>

#include <QUI/ControlBarMgr.h>
#include <QUI/ToolBarButtonWnd.h>
#include <QUI/ToolBarControls.h>

#include <Common/AppRegistry.h>

#include <afxpriv.h>

#include <cstdio>

namespace {

// Room kept between a moved floating bar and the screen's edge.
constexpr int kScreenMargin = 100;

} // namespace

QUIToolBarManager::QUIToolBarManager() = default;

QUIToolBarManager::~QUIToolBarManager()
{
    // The controls go before the bars they sit on.
    for (auto& [id, pControl] : m_controls)
        if (CWnd* pWnd = pControl->GetWnd(); pWnd && pWnd->m_hWnd)
            pWnd->DestroyWindow();
    m_controls.clear();
}

// The table ends at the first entry whose pClass is null, and a null table leaves no definitions.
// Entries are copied, so the caller's array may go afterwards, but what their pClass points to
// must outlive the manager.
BOOL QUIToolBarManager::Create(CFrameWnd* pFrame, const QUIButtonDefinition* pDefinitions)
{
    if (!pFrame || !pFrame->m_hWnd)
        return FALSE;
    m_pFrame = pFrame;
    m_definitions.clear();
    for (const QUIButtonDefinition* p = pDefinitions; p && p->pClass; ++p)
        m_definitions.push_back(*p);
    return TRUE;
}

// Fails before Create and for an ID that is already in use. Of the four flags, the first adds a
// gripper and the second makes the bar visible at once; the last two are only stored for GetFlag.
BOOL QUIToolBarManager::DefineDefaultToolBar(UINT id, LPCTSTR title, DWORD dockSides, DWORD dockedIn, UINT afterId,
                                             int flag1, int flag2, int flag3, int flag4, const UINT* pButtons, int count)
{
    if (!m_pFrame || Find(id))
        return FALSE;
    Bar entry;
    entry.id = id;
    entry.after = afterId;
    entry.flags[0] = flag1;
    entry.flags[1] = flag2;
    entry.flags[2] = flag3;
    entry.flags[3] = flag4;
    entry.bar = std::make_unique<QUIToolBar>();
    DWORD style = WS_CHILD | CBRS_TOOLTIPS | CBRS_FLYBY | (dockedIn & CBRS_ALIGN_ANY);
    if (flag1)
        style |= CBRS_GRIPPER;
    if (flag2)
        style |= WS_VISIBLE;
    entry.bar->SetBitmapManager(m_pBitmaps);
    if (!entry.bar->CreateBar(m_pFrame, id, title, style, nullptr, 0))
        return FALSE;
    entry.bar->EnableDocking(dockSides & CBRS_ALIGN_ANY);
    // The entry joins m_bars before its buttons are set because SetBarButtons finds the bar by ID.
    // The bar itself is on the heap, so pBar stays good even when m_bars moves its entries.
    m_bars.push_back(std::move(entry));
    QUIToolBar* pBar = m_bars.back().bar.get();
    if (!SetBarButtons(id, pButtons, count))
        return FALSE;
    pBar->Dock(dockedIn);
    return TRUE;
}

// A null pButtons empties the bar. An ID without a definition still goes to the bar in
// SetButtonIds; it just gets no flyout or control.
BOOL QUIToolBarManager::SetBarButtons(UINT id, const UINT* pButtons, int count)
{
    QUIToolBar* pBar = GetToolBar(id);
    if (!pBar)
        return FALSE;
    pBar->SetButtonIds(pButtons, pButtons ? count : 0);
    for (int i = 0; pButtons && i < count; ++i) {
        const QUIButtonDefinition* pDefinition = GetButtonDefinition(pButtons[i]);
        if (!pDefinition)
            continue;
        if (pDefinition->pClass->kind == QUIButtonClass::TwoPartFlyout) {
            pBar->SetSendNotify(pButtons[i], TRUE);
            pBar->SetFlyout(pButtons[i], pDefinition->FlyoutResource(), pDefinition->FlyoutEntries());
            continue;
        }
        if (pDefinition->pClass->kind != QUIButtonClass::Control)
            continue;
        int width = 0;
        if (QUIToolBarButtonWnd* pControl = MakeControl(pBar, *pDefinition, width))
            pBar->SetControlButton(pButtons[i], pControl->GetWnd(), width);
    }
    return TRUE;
}

// Sets width on both paths, whether the control is new or reused, because the caller needs it to
// lay out the button. The slider class adds its slider to the defined width, while other classes
// fall back to the default width when theirs is zero or less.
QUIToolBarButtonWnd* QUIToolBarManager::MakeControl(QUIToolBar* pBar, const QUIButtonDefinition& definition,
                                                    int& width)
{
    width = definition.Width();
    if (definition.pClass == &QUIToolbarButtonSpinEditSliderClass)
        width += QUIToolbarButtonSpinEditSlider::kSliderWidth;
    else if (width <= 0)
        width = QUIToolBarButtonStatic::kDefaultWidth;
    // A command that already has a control keeps that window and what it holds; only its bar
    // changes.
    auto found = m_controls.find(definition.commandId);
    if (found != m_controls.end()) {
        found->second->SetButton(pBar, definition.commandId);
        return found->second.get();
    }
    if (!definition.pClass->create)
        return nullptr;
    std::unique_ptr<QUIToolBarButtonWnd> control(definition.pClass->create());
    // Combo boxes take the definition's height as their list's.
    const int height = definition.Height() > 0 ? definition.Height() : 22;
    // Until the emplace below, the local pointer owns the control, so a failed creation frees it
    // and leaves no entry behind. A later call can then try again.
    if (!control || !control->CreateWnd(pBar, definition, CRect(0, 0, width, height)) || !control->GetWnd())
        return nullptr;
    return m_controls.emplace(definition.commandId, std::move(control)).first->second.get();
}

QUIToolBarButtonWnd* QUIToolBarManager::GetControl(UINT commandId) const
{
    const auto found = m_controls.find(commandId);
    return found == m_controls.end() ? nullptr : found->second.get();
}

CWnd* QUIToolBarManager::GetControlWnd(UINT commandId) const
{
    QUIToolBarButtonWnd* pControl = GetControl(commandId);
    return pControl ? pControl->GetWnd() : nullptr;
}

// The result points into m_bars, so don't keep it across the definition of another bar.
const QUIToolBarManager::Bar* QUIToolBarManager::Find(UINT id) const
{
    for (const Bar& entry : m_bars)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

QUIToolBar* QUIToolBarManager::GetToolBar(UINT id) const
{
    const Bar* entry = Find(id);
    return entry ? entry->bar.get() : nullptr;
}

std::vector<UINT> QUIToolBarManager::GetToolBarIds() const
{
    std::vector<UINT> ids;
    for (const Bar& entry : m_bars)
        ids.push_back(entry.id);
    return ids;
}

// An unknown bar and an index outside 0 to 3 both read as false.
bool QUIToolBarManager::GetFlag(UINT id, int flag) const
{
    const Bar* entry = Find(id);
    return entry && flag >= 0 && flag < 4 && entry->flags[flag] != 0;
}

UINT QUIToolBarManager::GetAfter(UINT id) const
{
    const Bar* entry = Find(id);
    return entry ? entry->after : 0;
}

const QUIButtonDefinition* QUIToolBarManager::GetButtonDefinition(UINT commandId) const
{
    for (const QUIButtonDefinition& definition : m_definitions)
        if (definition.commandId == commandId)
            return &definition;
    return nullptr;
}

// The first bar that both holds the button and has notification switched on for it wins, in the
// order the bars were defined.
QUIToolBar* QUIToolBarManager::GetFlyoutBar(UINT commandId) const
{
    for (const Bar& entry : m_bars)
        if (entry.bar->IsSendNotify(commandId) && entry.bar->CommandToIndex(commandId) >= 0)
            return entry.bar.get();
    return nullptr;
}

void QUIToolBarManager::SetSendNotify(UINT commandId, BOOL bNotify)
{
    for (const Bar& entry : m_bars)
        if (entry.bar->CommandToIndex(commandId) >= 0)
            entry.bar->SetSendNotify(commandId, bNotify);
}

void QUIToolBarManager::ShowToolBar(UINT id, BOOL bShow)
{
    QUIToolBar* pBar = GetToolBar(id);
    if (!pBar)
        return;
    // Only showing a floating bar checks its place, against the primary screen. With left at -50,
    // x grows by 100 + 50 and the bar lands at 100. With right at 2000 on a screen 1920 wide, x
    // changes by 1920 - 2000 - 100 = -180, which puts the right edge at 1820.
    if (bShow && pBar->IsFloatingBar()) {
        const CRect rect = pBar->GetFloatingRect();
        const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
        CPoint at = rect.TopLeft();
        if (rect.left < 0)
            at.x += kScreenMargin - rect.left;
        else if (rect.right > width)
            at.x += width - rect.right - kScreenMargin;
        if (rect.top < 0)
            at.y += kScreenMargin - rect.top;
        else if (rect.bottom > height)
            at.y += height - rect.bottom - kScreenMargin;
        if (at != rect.TopLeft())
            pBar->Float(at);
    }
    pBar->ShowBar(bShow);
}

BOOL QUIToolBarManager::FloatToolBar(UINT id, CPoint screenPoint)
{
    QUIToolBar* pBar = GetToolBar(id);
    return pBar && pBar->Float(screenPoint);
}

// Joins the two names with a backslash, then prefers the section that QUIControlBarMgr gives for
// that path, if it gives one. Saving and loading both go through here, so they agree on the place.
CString QUIToolBarManager::LayoutSection(LPCTSTR section, LPCTSTR entry)
{
    CString path = CString(section) + L"\\" + entry;
    const CString below = QUIControlBarMgr::GetBarSection(path);
    return below.IsEmpty() ? path : below;
}

void QUIToolBarManager::SaveLayout(LPCTSTR section, LPCTSTR entry) const
{
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    const CString where = LayoutSection(section, entry);
    for (const Bar& bar : m_bars) {
        // A bar without a window is passed over, and whatever was saved for it earlier stays in
        // the registry.
        if (!bar.bar->m_hWnd)
            continue;
        const CRect floating = bar.bar->GetFloatingRect();
        CString name, value;
        name.Format(L"Bar%u", bar.id);
        // The fields are visible, docked side, floating, left and top, in the order LoadLayout
        // scans them. "1,8192,0,0,0" is a visible bar docked at CBRS_ALIGN_TOP.
        value.Format(L"%d,%lu,%d,%ld,%ld", bar.bar->IsBarVisible() ? 1 : 0,
                     static_cast<unsigned long>(bar.bar->GetDockedSide()), bar.bar->IsFloatingBar() ? 1 : 0,
                     static_cast<long>(floating.left), static_cast<long>(floating.top));
        registry.Set(where, name, value);
    }
}

void QUIToolBarManager::LoadLayout(LPCTSTR section, LPCTSTR entry)
{
    const QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    const CString where = LayoutSection(section, entry);
    for (Bar& bar : m_bars) {
        CString name, value;
        name.Format(L"Bar%u", bar.id);
        if (!registry.Get(where, name, value))
            continue;
        int visible = 0, floating = 0;
        unsigned long side = 0;
        long x = 0, y = 0;
        wchar_t extra = 0;
        // The trailing %lc catches leftovers: "1,8192,0,10,20x" converts six fields instead of
        // five and is rejected. A value that fails any test leaves its bar as it was.
        if (swscanf(value.GetString(), L"%d,%lu,%d,%ld,%ld%lc", &visible, &side, &floating, &x, &y, &extra) != 5 ||
            (visible != 0 && visible != 1) || (floating != 0 && floating != 1) ||
            (side != CBRS_ALIGN_TOP && side != CBRS_ALIGN_BOTTOM && side != CBRS_ALIGN_LEFT && side != CBRS_ALIGN_RIGHT))
            continue;
        // A bar without a gripper is not floated even if it was saved so; it docks at the saved
        // side instead, provided its dock style allows that side.
        if (floating && bar.flags[FlagGripper])
            bar.bar->Float(CPoint(x, y));
        else if (bar.bar->m_dwDockStyle & side)
            bar.bar->Dock(side);
        // Off-screen floating bars come back when shown.
        ShowToolBar(bar.id, visible);
    }
}
