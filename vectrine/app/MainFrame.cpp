/*
 * Runs the main MDI window from its creation to the end of the session. PreCreateWindow and
 * OnCreate turn the placement stored in the registry into the window's position and build status
 * bar, toolbars and studio panes in that order; OnClose stores placement and layouts again while
 * those windows still exist. In between, the frame rebuilds the menu shared by the documents to
 * suit the active one, gives the studio its room before the bars, and relays system, tablet and
 * picture messages to the windows and tools that need them.
 */
#include "app/MainFrame.h"
#include "importexport/VectrineDataSource.h"

#include "dialogs/controls/VNProgress.h"

#include "tools/PenTablet.h"
#include "app/RestartData.h"
#include "app/ToolBarTables.h"
#include "app/VectrineApp.h"
#include "model/stdobj/CommandFunctions.h"
#include "model/document/VectrineDoc.h"
#include "studio/BrushPreviewWnd.h"
#include "view/VectrineView.h"
#include "view/WebAddress.h"
#include "studio/layers/LayersPane.h"
#include "tools/BaseMt.h"
#include "model/objects/pictures/AdjustImageMessage.h"
#include "model/objects/pictures/AdjustImageThreadManager.h"

#include <Vectrine/FillToolsRes.h>
#include <Vectrine/MainFrameRes.h>
#include <Vectrine/QuickShapesRes.h>
#include <Vectrine/CommandsRes.h>
#include <Vectrine/ShapeToolsRes.h>
#include <Vectrine/ViewRes.h>
#include <Vectrine/FileCmdsRes.h>
#include <Vectrine/StatusBarRes.h>
#include <Vectrine/resource.h>

#include <Common/AppRegistry.h>
#include <QUI/MenuMgr.h>
#include <QUI/SpinEditSlider.h>
#include <QUI/ToolBarControls.h>

#include <afxpriv.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

// System notifications the window layer does not name.
#ifndef WM_FONTCHANGE
#define WM_FONTCHANGE 0x001D
#endif
#ifndef WM_DISPLAYCHANGE
#define WM_DISPLAYCHANGE 0x007E
#endif

IMPLEMENT_DYNAMIC(CMainFrame, QUIMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, QUIMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_SHOWWINDOW()
    ON_WM_QUERYENDSESSION()
    ON_WM_ENDSESSION()
    ON_WM_INITMENUPOPUP()
    ON_MESSAGE(WM_VN_HANDOVER, &CMainFrame::OnHandOver)
    ON_MESSAGE(WM_VN_SAVEPICTURE, &CMainFrame::OnSavePicture)
    ON_WM_SETTINGCHANGE()
    ON_MESSAGE(WM_DISPLAYCHANGE, &CMainFrame::OnDisplayChange)
    ON_WM_SYSCOLORCHANGE()
    ON_MESSAGE(WM_FONTCHANGE, &CMainFrame::OnFontChange)
    ON_WM_CANCELMODE()
    ON_MESSAGE(WM_PALETTECHANGED, &CMainFrame::OnPaletteChanged)
    ON_MESSAGE(AdjustImageFinishedMessage, &CMainFrame::OnAdjustImageFinished)
    ON_MESSAGE(WM_VN_TABLET_PACKET, &CMainFrame::OnTabletPacket)
    ON_MESSAGE(WM_VN_TABLET_PROXIMITY, &CMainFrame::OnTabletProximity)
    ON_COMMAND_EX_RANGE(0xE800, 0xE8FF, &CMainFrame::OnBarCheck)
    ON_UPDATE_COMMAND_UI_RANGE(0xE800, 0xE8FF, &CMainFrame::OnUpdateBarCheck)
    ON_COMMAND_RANGE(ID_HELP_WEBSITE_FIRST, ID_HELP_WEBSITE_LAST, &CMainFrame::OnWebSite)
    ON_UPDATE_COMMAND_UI_RANGE(ID_HELP_WEBSITE_FIRST, ID_HELP_WEBSITE_LAST, &CMainFrame::OnUpdateWebSite)
    ON_UPDATE_COMMAND_UI(ID_HELP_WEBSITES, &CMainFrame::OnUpdateWebSites)
    ON_COMMAND(ID_VIEW_ACTIVATED, &CMainFrame::OnViewActivated)
    ON_COMMAND(ID_VIEW_STUDIO_TABS, &CMainFrame::OnStudioTabs)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STUDIO_TABS, &CMainFrame::OnUpdateStudioTabs)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CMainFrame::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

namespace {


// The named context menus at their positions of menu 166.
const wchar_t* const kNamedMenus[] = {
    nullptr, L"VectrinePage", L"VectrineDefault", L"VectrineMulti", L"VectrineText", L"VectrineGroup",
    L"VectrineCombine", L"VectrineEnvelope", L"VectrineOle", L"VectrineCurvedText", L"VectrineLayerBar",
    L"VectrineFrameBar", L"VectrineSlice", L"VectrineHotspot", L"VectrineCrop", L"Vectrine3D", L"VectrineRoughen",
    L"VectrinePrintPreview", L"VectrineSheets", L"VectrineStudioGeneral", L"VectrineImageEffects",
    L"VectrineStudioSwatch", L"VectrineStudioSwatchGradient", L"VectrineBrowserContext", L"VectrineSwatchOptions",
    L"VectrineGalleryCategory", L"VectrineGalleryCategoryDesign", L"VectrineStrokeBrushOptions",
    L"VectrineStrokeBrushTreeOptions", L"VectrineStudioLayer", L"VectrineStudioFrame",
    L"VectrineStudioStylesCategory", L"VectrineStudioBitmapCategory", L"VectrineStudioPaletteCategory",
    L"VectrineStudioVisibility", L"VectrineStudioColour", L"VectrineToolbarsAndTabs",
    L"VectrineColourPickerOptions", L"VectrinePorthole", L"VectrinePressurePane", L"VectrineSyncDefaults",
};

// QuickShape kinds in the order of the flyout.
const int kQuickShapeOrder[] = { 0, 1, 2, 3, 4, 5, 10, 28, 29, 13, 6, 30, 7, 8, 14, 9,
                                 11, 12, 24, 22, 16, 15, 20, 21, 27, 17, 18, 19, 23, 26, 25 };

// Placement record: length, flags, show state, minimised and maximised
// positions, normal rectangle; eleven little-endian 32-bit fields.
constexpr DWORD kPlacementBytes = 44;
// Pixels kept free at the screen's edges when GetStartPlacement moves a lost window back.
constexpr int kOnScreenMargin = 50;

CString FrameText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The bytes of a value at the application's registry root; false when it
// cannot be read.
bool QueryRootValue(LPCTSTR name, DWORD& type, std::vector<BYTE>& data)
{
    const QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(registry.GetRoot(), registry.GetSectionPath(L"\\"), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    bool ok = ::RegQueryValueExW(hKey, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    if (ok) {
        data.resize(size);
        ok = ::RegQueryValueExW(hKey, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
        // The second query sets size to the bytes it really delivered, so a value that shrank in
        // between leaves no stale tail. The data counts only when the answer is true.
        data.resize(size);
    }
    ::RegCloseKey(hKey);
    return ok;
}

bool WriteRootValue(LPCTSTR name, const BYTE* data, DWORD size)
{
    const QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    HKEY hKey = nullptr;
    if (::RegCreateKeyExW(registry.GetRoot(), registry.GetSectionPath(L"\\"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &hKey, nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok = ::RegSetValueExW(hKey, name, 0, REG_BINARY, data, size) == ERROR_SUCCESS;
    ::RegCloseKey(hKey);
    return ok;
}

// The primary monitor's rectangle in pixels, its top left corner at 0,0.
CRect ScreenRect()
{
    return CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
}

} // namespace

namespace {

// Asks for the main window anew at each call, so the lookup holds no pointer that could go stale;
// null when that window is missing or of another class.
IDocumentHost* MainFrameOfThread() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

} // namespace

CMainFrame::CMainFrame() : m_studio(this)
{
    SetToolBarManager(&m_toolBarManager);
    SetDocumentHostLookup(&MainFrameOfThread);
}

CMainFrame::~CMainFrame()
{
    // The names go first, because the submenus registered under them belong to this menu and are
    // destroyed with it.
    if (m_hNamedMenus) {
        QUIMenuMgr::Instance().RemoveNamedMenus();
        ::DestroyMenu(m_hNamedMenus);
    }
}

bool CMainFrame::ReadPlacement(WINDOWPLACEMENT& placement)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    return QueryRootValue(L"MainWindow", type, data) && ParsePlacement(data, placement);
}

// Accepts a record only when both its size and the length in its first field are 44, and touches
// placement only after these checks.
bool CMainFrame::ParsePlacement(const std::vector<BYTE>& data, WINDOWPLACEMENT& placement)
{
    if (data.size() != kPlacementBytes)
        return false;
    DWORD fields[11];
    // Lowest byte first: 2C 01 00 00 gives 0x12C, that is 300. A position of -1 is stored as FF FF
    // FF FF and becomes negative again in the casts to LONG below.
    for (int i = 0; i < 11; ++i)
        fields[i] = DWORD(data[4 * i]) | DWORD(data[4 * i + 1]) << 8 | DWORD(data[4 * i + 2]) << 16 |
                    DWORD(data[4 * i + 3]) << 24;
    if (fields[0] != kPlacementBytes)
        return false;
    placement = {};
    placement.length = fields[0];
    placement.flags = fields[1];
    placement.showCmd = fields[2];
    placement.ptMinPosition = { static_cast<LONG>(fields[3]), static_cast<LONG>(fields[4]) };
    placement.ptMaxPosition = { static_cast<LONG>(fields[5]), static_cast<LONG>(fields[6]) };
    placement.rcNormalPosition = { static_cast<LONG>(fields[7]), static_cast<LONG>(fields[8]),
                                   static_cast<LONG>(fields[9]), static_cast<LONG>(fields[10]) };
    return true;
}

// Writes the layout that ParsePlacement reads. The first field is the record's own size, whatever
// the caller left in placement.length.
void CMainFrame::WritePlacement(const WINDOWPLACEMENT& placement)
{
    const DWORD fields[11] = { kPlacementBytes,
                               placement.flags,
                               placement.showCmd,
                               static_cast<DWORD>(placement.ptMinPosition.x),
                               static_cast<DWORD>(placement.ptMinPosition.y),
                               static_cast<DWORD>(placement.ptMaxPosition.x),
                               static_cast<DWORD>(placement.ptMaxPosition.y),
                               static_cast<DWORD>(placement.rcNormalPosition.left),
                               static_cast<DWORD>(placement.rcNormalPosition.top),
                               static_cast<DWORD>(placement.rcNormalPosition.right),
                               static_cast<DWORD>(placement.rcNormalPosition.bottom) };
    BYTE data[kPlacementBytes];
    for (int i = 0; i < 11; ++i)
        for (int b = 0; b < 4; ++b)
            data[4 * i + b] = static_cast<BYTE>(fields[i] >> (8 * b));
    WriteRootValue(L"MainWindow", data, kPlacementBytes);
}

// Answers a placement in every case; when nothing usable is stored, it is a maximised window whose
// normal rectangle fills the screen.
WINDOWPLACEMENT CMainFrame::GetStartPlacement()
{
    WINDOWPLACEMENT placement {};
    const CRect screen = ScreenRect();
    if (!ReadPlacement(placement)) {
        placement = {};
        placement.length = kPlacementBytes;
        placement.showCmd = SW_SHOWMAXIMIZED;
        placement.rcNormalPosition = screen;
        return placement;
    }
    CRect normal(placement.rcNormalPosition);
    normal.NormalizeRect();
    CRect meet;
    // One common pixel is enough to keep the stored rectangle as it is; an empty rectangle meets
    // nothing and is moved.
    if (!meet.IntersectRect(normal, screen)) {
        // Off every screen (a monitor gone): onto the nearest, inside its margin.
        const int width = std::min<int>(normal.Width(), screen.Width() - 2 * kOnScreenMargin);
        const int height = std::min<int>(normal.Height(), screen.Height() - 2 * kOnScreenMargin);
        // On a 1920 by 1080 screen a window of 800 by 600 stored at 2500,200 may start at 50 to
        // 1070 across, so left becomes 1070; top may be 50 to 430 and stays 200. The inner max
        // keeps the upper limit from falling below the lower one, which std::clamp does not allow.
        const int left = std::clamp<int>(normal.left, screen.left + kOnScreenMargin,
                                         std::max<int>(screen.left + kOnScreenMargin, screen.right - kOnScreenMargin - width));
        const int top = std::clamp<int>(normal.top, screen.top + kOnScreenMargin,
                                        std::max<int>(screen.top + kOnScreenMargin, screen.bottom - kOnScreenMargin - height));
        normal.SetRect(left, top, left + std::max(width, 0), top + std::max(height, 0));
    }
    placement.rcNormalPosition = normal;
    return placement;
}

// Needs m_bMaximise from PreCreateWindow, so the window must have been created before this is
// asked. A stored maximised state wins over the application's own show command, in which -1
// becomes a plain SW_SHOW.
int CMainFrame::GetInitialShowCommand(int appShowCommand) const
{
    if (m_bMaximise)
        return SW_SHOWMAXIMIZED;
    return appShowCommand == -1 ? SW_SHOW : appShowCommand;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!QUIMDIFrameWnd::PreCreateWindow(cs))
        return FALSE;
    const WINDOWPLACEMENT placement = GetStartPlacement();
    m_bMaximise = placement.showCmd == SW_SHOWMAXIMIZED || placement.showCmd == SW_MAXIMIZE;
    if (placement.showCmd == SW_SHOWMINIMIZED)
        m_bMaximise = FALSE;
    // Even a window about to be maximised is created at its normal rectangle, which is the size it
    // returns to when restored.
    const CRect& normal = placement.rcNormalPosition;
    cs.x = normal.left;
    cs.y = normal.top;
    cs.cx = normal.Width();
    cs.cy = normal.Height();
    return TRUE;
}

// Answering -1 makes Windows give up the window. m_bCreated turns true only once bars and panes
// exist, so until then it marks the frame as half built.
int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    m_bCreated = FALSE;
    if (QUIMDIFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CPenTablet::Instance().SetNotifyWindow(m_hWnd);
    // Finished picture adjustments come back here to be handed on.
    AdjustImageThreadManager::Instance().SetMessageWindow(m_hWnd);
    WINDOWPLACEMENT placement {};
    // A maximised start is left to the show command. Otherwise the rectangle comes from
    // GetStartPlacement, which has brought it onto the screen, and SW_RESTORE makes a window
    // stored minimised open at its normal size.
    if (ReadPlacement(placement) && placement.showCmd != SW_SHOWMAXIMIZED) {
        placement = GetStartPlacement();
        placement.flags = 0;
        placement.showCmd = SW_RESTORE;
        SetWindowPlacement(&placement);
    }
    if (!m_wndStatusBar.Create(this))
        return -1;
    m_wndStatusBar.SetBarStyle(m_wndStatusBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    QUIMenuMgr::Instance().SetBitmapManager(&m_bitmapManager);
    if (!CreateToolBars())
        return -1;
    // EnableDocking gives the frame its dock bars, so it runs before LoadLayout places the
    // toolbars that CreateToolBars defined.
    EnableDocking(CBRS_ALIGN_ANY);
    m_toolBarManager.LoadLayout(L"Vectrine", L"Toolbars");
    auto* pApp = dynamic_cast<CVectrineApp*>(AfxGetApp());
    // Prunes the menu the frame was created with; UpdateDocumentMenu prunes the documents' menu. A
    // changed menu bar needs DrawMenuBar to be repainted.
    PruneWizardItems(::GetMenu(m_hWnd), pApp != nullptr && pApp->IsAuthoringMode());
    DrawMenuBar();
    m_studio.CreatePanes();
    m_bCreated = TRUE;
    RegisterNamedMenus();
    RecalcLayout();
    return 0;
}

BOOL CMainFrame::CreateToolBars()
{
    if (!m_toolBarManager.Create(this, g_buttonDefinitions))
        return FALSE;
    m_bitmapManager.AddCommandBitmaps(g_commandPictures, GetCommandPictureCount());
    for (const UINT strip : g_toolBarStrips)
        m_bitmapManager.AddToolBarResource(strip);
    m_toolBarManager.SetBitmapManager(&m_bitmapManager);
    for (const CDefaultToolBar& bar : g_defaultToolBars)
        if (!m_toolBarManager.DefineDefaultToolBar(bar.id, FrameText(bar.nameId), bar.dockStyle,
                                                   DockBarSide(bar.dockBar), bar.rightOf, bar.flags[0], bar.flags[1],
                                                   bar.flags[2], bar.flags[3], bar.commands, bar.count))
            return FALSE;
    // Entry 4 of the table has to be the context toolbar: its commands are what the bar shows at
    // first, and SetContextToolBarIds compares new ones against them to skip needless rebuilding.
    const CDefaultToolBar& context = g_defaultToolBars[4];
    m_contextIds.assign(context.commands, context.commands + context.count);
    return TRUE;
}

// May be called again: the earlier names and their menu are removed first. The menu must stay
// loaded while the names are registered, since these refer to its submenus.
void CMainFrame::RegisterNamedMenus()
{
    QUIMenuMgr& menus = QUIMenuMgr::Instance();
    if (m_hNamedMenus) {
        menus.RemoveNamedMenus();
        ::DestroyMenu(m_hNamedMenus);
    }
    m_hNamedMenus = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_NAMED_MENUS));
    if (!m_hNamedMenus)
        return;
    // The smaller count wins, so neither the menu nor the table is read past its end. Position 0
    // has no name and is passed over.
    const int count = std::min(::GetMenuItemCount(m_hNamedMenus), static_cast<int>(std::size(kNamedMenus)));
    for (int position = 1; position < count; ++position)
        menus.RegisterNamedMenu(kNamedMenus[position], ::GetSubMenu(m_hNamedMenus, position));
}

QUIToolBar* CMainFrame::GetContextToolBar() const
{
    return m_toolBarManager.GetToolBar(kContextToolBar);
}

QUIToolBar* CMainFrame::GetFlyoutButton(UINT commandId) const
{
    return m_toolBarManager.GetFlyoutBar(commandId);
}

// An id the toolbar manager does not know may still be one of the frame's MFC control bars; an id
// unknown to both is ignored.
void CMainFrame::ShowToolBar(UINT nBarID, BOOL bShow)
{
    if (m_toolBarManager.GetToolBar(nBarID)) {
        m_toolBarManager.ShowToolBar(nBarID, bShow);
        return;
    }
    if (CControlBar* pBar = GetControlBar(nBarID))
        ShowControlBar(pBar, bShow, FALSE);
}

CComboBox* CMainFrame::GetContextCombo(UINT commandId) const
{
    return dynamic_cast<CComboBox*>(m_toolBarManager.GetControlWnd(commandId));
}

// Decides by the definition table alone, so it needs no existing control, unlike GetContextSlider.
// The first entry with the command settles it.
bool CMainFrame::IsContextSliderId(UINT commandId)
{
    for (int i = 0; i < GetButtonDefinitionCount(); ++i)
        if (g_buttonDefinitions[i].commandId == commandId)
            return g_buttonDefinitions[i].pClass == &QUIToolbarButtonSpinEditSliderClass;
    return false;
}

QUISpinEditSlider* CMainFrame::GetContextSlider(UINT commandId) const
{
    return dynamic_cast<QUISpinEditSlider*>(m_toolBarManager.GetControlWnd(commandId));
}

// True when the bar was rebuilt. The same ids in the same order leave it alone; in another order
// they count as a change.
bool CMainFrame::SetContextToolBarIds(const std::vector<UINT>& ids)
{
    QUIToolBar* pBar = GetContextToolBar();
    if (!pBar || ids == m_contextIds)
        return false;
    m_contextIds = ids;
    // A brush preview shown again follows the selection as a new one would.
    auto* pPreview = dynamic_cast<CBrushPreviewWnd*>(m_toolBarManager.GetControlWnd(ID_CONTEXT_BRUSH));
    m_toolBarManager.SetBarButtons(kContextToolBar, ids.data(), static_cast<int>(ids.size()));
    // The preview's address was taken before the rebuild and is first only compared; it is used
    // when the bar still holds that very window.
    if (pPreview && pBar->GetControlButton(ID_CONTEXT_BRUSH) == pPreview)
        pPreview->ShowActiveSelection();
    RecalcLayout();
    pBar->UpdateWindow();
    return true;
}

namespace {

// Deletes (and destroys) the submenu holding the command, wherever it lies
// in the menu; false when no submenu holds it.
bool DeleteSubMenuHolding(HMENU hMenu, UINT commandId)
{
    const int count = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < count; ++i) {
        HMENU hSub = ::GetSubMenu(hMenu, i);
        if (!hSub)
            continue;
        // Direct items are looked through before the search goes deeper, so the submenu that
        // itself holds the command is removed. For a command in a submenu Layers of View, the
        // search enters View, deletes Layers there and leaves View.
        const int items = ::GetMenuItemCount(hSub);
        for (int j = 0; j < items; ++j)
            if (::GetSubMenu(hSub, j) == nullptr && ::GetMenuItemID(hSub, j) == commandId)
                return ::DeleteMenu(hMenu, static_cast<UINT>(i), MF_BYPOSITION) != FALSE;
        if (DeleteSubMenuHolding(hSub, commandId))
            return true;
    }
    return false;
}

} // namespace

void CMainFrame::PruneWizardItems(HMENU hMenu, bool authoring)
{
    // Database, Save Wizard Fills, Save Wizard Trans, Execute Wizard and
    // Replace in the File menu; Label in the Edit menu.
    constexpr UINT kDatabase = 33000, kSaveWizardFills = 33217, kSaveWizardTrans = 1099, kLabel = 33003;
    // File and Edit are found by position, first and second, so the menus have to keep these
    // places.
    HMENU hFile = hMenu ? ::GetSubMenu(hMenu, 0) : nullptr;
    HMENU hEdit = hMenu ? ::GetSubMenu(hMenu, 1) : nullptr;
    if (!hFile)
        return;
    // These two go in either mode. Deleting an id that is not there merely fails, so the same menu
    // may be pruned twice.
    for (const UINT id : { kSaveWizardFills, kSaveWizardTrans })
        ::DeleteMenu(hFile, id, MF_BYCOMMAND);
    if (authoring)
        return;
    for (const UINT id : { kDatabase, UINT(ID_FILE_EXECUTE_WIZARD), UINT(ID_FILE_REPLACE) })
        ::DeleteMenu(hFile, id, MF_BYCOMMAND);
    if (hEdit)
        ::DeleteMenu(hEdit, kLabel, MF_BYCOMMAND);
}

void CMainFrame::OnViewActivated()
{
    UpdateDocumentMenu();
}

// Loads a fresh copy of the menu each time, since what was deleted from the last one cannot be
// brought back when a document of the other kind becomes active. Without an active document the
// menu stays as it is.
void CMainFrame::UpdateDocumentMenu()
{
    CMDIChildWnd* pChild = m_hWndMDIClient ? MDIGetActive() : nullptr;
    CDocument* pDoc = pChild ? pChild->GetActiveDocument() : nullptr;
    // The template owns the menu its documents' windows share.
    auto* pTemplate = pDoc ? dynamic_cast<CMultiDocTemplate*>(pDoc->GetDocTemplate()) : nullptr;
    if (!pTemplate)
        return;
    HMENU hMenu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_VECTRINETYPE));
    if (!hMenu)
        return;
    // An animation's layers are its frames: it shows the Frames menu, a
    // drawing the Layers menu. Found by their commands, so that the menu
    // may be laid out as it likes.
    const auto* pDrawing = dynamic_cast<const CVectrineDoc*>(pDoc);
    // The submenu that does not fit is removed; a document of another class counts as a drawing.
    DeleteSubMenuHolding(hMenu, pDrawing != nullptr && pDrawing->IsAnimation() ? ID_LAYER_ADD : ID_FRAME_NEW);
    auto* pApp = dynamic_cast<CVectrineApp*>(AfxGetApp());
    PruneWizardItems(hMenu, pApp != nullptr && pApp->IsAuthoringMode());

    HMENU hOld = pTemplate->m_hMenuShared;
    pTemplate->m_hMenuShared = hMenu;
    // Every window that shared the old menu shares the new one: the old
    // one is gone once it is replaced.
    for (HWND hWnd = ::GetWindow(m_hWndMDIClient, GW_CHILD); hWnd; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT))
        if (auto* pOther = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(hWnd)))
            if (pOther->m_hMenuShared == hOld)
                pOther->m_hMenuShared = hMenu;
    pChild->m_hMenuShared = hMenu;
    ::SendMessageW(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hMenu),
                   reinterpret_cast<LPARAM>(GetWindowMenuPopup(hMenu)));
    // Destroyed only now, when the template, the child windows and the frame have all moved to the
    // new menu. The frame's default menu is spared, as it serves when no document is open.
    if (hOld && hOld != hMenu && hOld != m_hMenuDefault)
        ::DestroyMenu(hOld);
    // WM_MDISETMENU does not repaint the menu bar.
    DrawMenuBar();
}

// Turns a kind into its place in the flyout: kind 10 is at index 6 and kind 6 at index 10. A kind
// outside the table gives -1.
int CMainFrame::QuickShapeFlyoutIndex(int kind)
{
    const auto found = std::find(std::begin(kQuickShapeOrder), std::end(kQuickShapeOrder), kind);
    return found == std::end(kQuickShapeOrder) ? -1 : static_cast<int>(found - std::begin(kQuickShapeOrder));
}

// Adds the names in flyout order, so in an unsorted combo box the row of a kind equals its
// QuickShapeFlyoutIndex. The name strings need consecutive ids: kind 28 uses IDS_QS_KIND_RECTANGLE
// + 28.
void CMainFrame::FillQuickShapeCombo(CComboBox& combo)
{
    for (const int kind : kQuickShapeOrder)
        combo.AddString(FrameText(IDS_QS_KIND_RECTANGLE + kind));
}

// ReflectCmdMsg sees every command and update first; what it takes does not reach the usual
// routing through view, document and frame.
BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (ReflectCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return QUIMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMainFrame::RecalcLayout(BOOL)
{
    // The studio takes its room first; the bars and the documents' area
    // share what it leaves.
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    // Starts as the whole client area; the studio cuts its share off, and passing the remainder to
    // RepositionBars keeps the bars and the documents' area from covering the panes.
    CRect rest;
    GetClientRect(&rest);
    m_studio.RecalcLayout(rest);
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposDefault, nullptr, &rest);
}

LRESULT CMainFrame::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = QUIMDIFrameWnd::OnIdleUpdateCmdUI(wParam, lParam);
    m_studio.OnIdle();
    return result;
}

// Toggles the bar whose id is the command's id. FALSE lets the command travel on to other handlers
// when no such bar exists.
BOOL CMainFrame::OnBarCheck(UINT nID)
{
    QUIToolBar* pBar = m_toolBarManager.GetToolBar(nID);
    if (pBar) {
        ShowToolBar(nID, !pBar->IsBarVisible());
        return TRUE;
    }
    if (CControlBar* pControlBar = GetControlBar(nID)) {
        ShowControlBar(pControlBar, !pControlBar->IsWindowVisible(), FALSE);
        return TRUE;
    }
    return FALSE;
}

void CMainFrame::OnUpdateBarCheck(CCmdUI* pCmdUI)
{
    if (QUIToolBar* pBar = m_toolBarManager.GetToolBar(pCmdUI->m_nID)) {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(pBar->IsBarVisible() ? 1 : 0);
    } else if (CControlBar* pControlBar = GetControlBar(pCmdUI->m_nID)) {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(pControlBar->IsWindowVisible() ? 1 : 0);
    } else {
        pCmdUI->ContinueRouting();
    }
}

void CMainFrame::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    // The "Toolbars" item becomes a submenu of every toolbar.
    HMENU hMenu = pPopupMenu ? pPopupMenu->GetSafeHmenu() : nullptr;
    const int count = hMenu ? ::GetMenuItemCount(hMenu) : 0;
    // Once the item has become a submenu, GetMenuItemID no longer answers its id, so a menu is
    // converted at its first opening and left alone afterwards.
    for (int i = 0; i < count; ++i) {
        if (::GetMenuItemID(hMenu, i) != ID_VIEW_TOOLBARS_MENU)
            continue;
        wchar_t text[128] {};
        ::GetMenuStringW(hMenu, i, text, 127, MF_BYPOSITION);
        HMENU hBars = ::CreatePopupMenu();
        // Each entry carries the toolbar's id as its command, which brings a choice to OnBarCheck
        // and the tick to OnUpdateBarCheck.
        for (const UINT id : m_toolBarManager.GetToolBarIds()) {
            CString title;
            m_toolBarManager.GetToolBar(id)->GetWindowText(title);
            ::AppendMenuW(hBars, MF_STRING, id, title);
        }
        ::AppendMenuW(hBars, MF_STRING, 59393, FrameText(IDS_TOOLBAR_HINTLINE));
        ::ModifyMenuW(hMenu, i, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(hBars), text);
        break;
    }
    QUIMDIFrameWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
}

void CMainFrame::EnterPrintPreview()
{
    if (m_pPreviewStatusBar)
        return;
    // The main bar steps aside, also from the id the frame's messages look
    // for, until preview ends.
    m_wndStatusBar.ShowWindow(SW_HIDE);
    m_wndStatusBar.SetDlgCtrlID(AFX_IDW_STATUS_BAR + 1);
    // Kept in a local until its creation has succeeded; after a failure the member stays empty,
    // which tells LeavePrintPreview that there is nothing to undo.
    auto bar = std::make_unique<PrintPreviewStatusBar>();
    if (!bar->Create(this)) {
        m_wndStatusBar.SetDlgCtrlID(AFX_IDW_STATUS_BAR);
        m_wndStatusBar.ShowWindow(SW_SHOW);
        return;
    }
    bar->SetBarStyle(bar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    m_studio.ShowPanes(false);
    bar->ShowWindow(SW_SHOW);
    m_pPreviewStatusBar = std::move(bar);
    RecalcLayout();
}

// Undoes EnterPrintPreview. The preview bar's window is gone before the main bar takes
// AFX_IDW_STATUS_BAR back, so a lookup by that id finds the main bar.
void CMainFrame::LeavePrintPreview()
{
    if (!m_pPreviewStatusBar)
        return;
    m_pPreviewStatusBar->ShowWindow(SW_HIDE);
    m_pPreviewStatusBar->DestroyWindow();
    m_pPreviewStatusBar.reset();
    m_wndStatusBar.SetDlgCtrlID(AFX_IDW_STATUS_BAR);
    m_wndStatusBar.ShowWindow(SW_SHOW);
    m_studio.ShowPanes(true);
    RecalcLayout();
}

void CMainFrame::OnStudioTabs() { m_studio.ToggleTabs(); }

void CMainFrame::OnUpdateStudioTabs(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_studio.AreTabsHidden() ? 0 : 1);
}

// Windows sends this notice to top-level windows only, so the frame repeats it to its descendants,
// preceded by the program's own WM_VN_METRICSCHANGED.
void CMainFrame::OnSettingChange(UINT uFlags, LPCTSTR lpszSection)
{
    QUIMDIFrameWnd::OnSettingChange(uFlags, lpszSection);
    SendMessageToDescendants(WM_VN_METRICSCHANGED);
    SendMessageToDescendants(WM_SETTINGCHANGE, uFlags, reinterpret_cast<LPARAM>(lpszSection));
}

LRESULT CMainFrame::OnDisplayChange(WPARAM, LPARAM)
{
    Default();
    SendMessageToDescendants(WM_VN_METRICSCHANGED);
    return 0;
}

void CMainFrame::OnSysColorChange()
{
    QUIMDIFrameWnd::OnSysColorChange();
    SendMessageToDescendants(WM_VN_METRICSCHANGED);
    if (m_wndStatusBar.m_hWnd)
        m_wndStatusBar.SendMessage(WM_VN_STATUSCOLOURS, 1);
}

LRESULT CMainFrame::OnFontChange(WPARAM, LPARAM)
{
    SendMessageToDescendants(WM_FONTCHANGE);
    return 0;
}

// The tablet object takes the packet first, then the active view's tool, if there is one, gets the
// same values.
LRESULT CMainFrame::OnTabletPacket(WPARAM serial, LPARAM context)
{
    CPenTablet::Instance().OnPacketMessage(serial, context);
    if (CVectrineView* pView = GetActiveDrawingView())
        if (CBaseMt* pTool = pView->GetTool())
            pTool->OnTabletPacket(serial, context);
    return 0;
}

LRESULT CMainFrame::OnTabletProximity(WPARAM, LPARAM lParam)
{
    CPenTablet::Instance().OnProximityMessage(lParam);
    return 0;
}

// With no document window active, MFC's GetActiveFrame answers the main frame itself, so null has
// to be expected from the view, not from the frame.
CVectrineView* CMainFrame::GetActiveDrawingView() const
{
    CFrameWnd* pChild = const_cast<CMainFrame*>(this)->GetActiveFrame();
    return pChild != nullptr ? dynamic_cast<CVectrineView*>(pChild->GetActiveView()) : nullptr;
}

bool CMainFrame::AnyStudioPaneVisible() const { return m_studio.AnyPaneVisible(); }

CVectrineDoc* CMainFrame::GetActiveVectrineDoc() const
{
    if (!GetSafeHwnd())
        return nullptr;
    CMDIChildWnd* pChild = const_cast<CMainFrame*>(this)->MDIGetActive();
    return pChild != nullptr ? dynamic_cast<CVectrineDoc*>(pChild->GetActiveDocument()) : nullptr;
}

IDocumentView* CMainFrame::GetActiveDocumentView() const { return GetActiveDrawingView(); }

std::unique_ptr<QCProgress> CMainFrame::MakeProgress(UINT captionId, int start, int end, int step)
{
    auto progress = std::make_unique<VNProgress>(start, end, step);
    progress->ShowCaption(this, captionId);
    return progress;
}

// Sent, not posted: the command has been carried out when this returns.
void CMainFrame::SendCommand(UINT commandId)
{
    ::SendMessageW(GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(commandId, 0), 0);
}

LRESULT CMainFrame::Notify(UINT controlId, UINT code, NMHDR* pRecord)
{
    return DispatchNotifyCommand(this, controlId, code, pRecord);
}

bool CMainFrame::IsAuthoringMode() const
{
    const CVectrineApp* pApp = GetVectrineApp();
    return pApp != nullptr && pApp->IsAuthoringMode();
}

void CMainFrame::OnCancelMode()
{
    // Another window takes the mouse: a drag in the drawing ends as Esc
    // would end it.
    if (CVectrineView* pView = GetActiveDrawingView())
        if (CBaseMt* pTool = pView->GetTool(); pTool != nullptr && pTool->IsDragging())
            pTool->OnEscape(pView);
    CMDIFrameWnd::OnCancelMode();
}

LRESULT CMainFrame::OnPaletteChanged(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = Default();
    if (CVectrineView* pView = GetActiveDrawingView(); pView != nullptr && pView->GetSafeHwnd() != nullptr)
        pView->SendMessage(WM_PALETTECHANGED, wParam, lParam);
    return result;
}

void CMainFrame::SavePlacement()
{
    WINDOWPLACEMENT placement {};
    // GetWindowPlacement requires the length to be set beforehand. When it fails nothing is
    // written, so the last stored placement stays.
    placement.length = sizeof placement;
    if (!GetWindowPlacement(&placement))
        return;
    WritePlacement(placement);
}

LRESULT CMainFrame::OnAdjustImageFinished(WPARAM wParam, LPARAM lParam)
{
    return DeliverAdjustedImage(wParam, lParam);
}

void CMainFrame::OnClose()
{
    // The studio's layout is kept while the panes and the registry are all
    // still there.
    m_studio.SaveLayout();
    m_studio.SetActiveView(nullptr, nullptr);
    // Placement and toolbar layout are read from live windows and therefore stored before the base
    // class closes the frame.
    SavePlacement();
    m_toolBarManager.SaveLayout(L"Vectrine", L"Toolbars");
    // A picture adjustment still running would hand its result to a closing window.
    AdjustImageThreadManager::Instance().StopFirst();
    CVectrineDataSource::ClearClipboardOnExit();
    QUIMDIFrameWnd::OnClose();
}

void CMainFrame::OnDestroy()
{
    // Withdraws the window only if it is still the registered one, so that a registration made by
    // another window since then is left in place.
    AdjustImageThreadManager& adjustments = AdjustImageThreadManager::Instance();
    if (adjustments.GetMessageWindow() == m_hWnd)
        adjustments.SetMessageWindow(nullptr);
    QUIMDIFrameWnd::OnDestroy();
}

BOOL CMainFrame::OnQueryEndSession()
{
    // With the start-up wizard shown the base class is not asked and the session may end. The
    // answer is kept for OnEndSession, which does nothing after a refusal.
    m_bEndSessionOk = m_bStartupWizardShown || QUIMDIFrameWnd::OnQueryEndSession();
    if (!m_bEndSessionOk) {
        CString message;
        message.LoadString(IDS_SESSION_DIALOG_OPEN);
        AfxMessageBox(message, MB_OK | MB_ICONINFORMATION);
    }
    return m_bEndSessionOk;
}

void CMainFrame::OnEndSession(BOOL bEnding)
{
    if (!bEnding || !m_bEndSessionOk)
        return;
    // What is open comes back at the next start.
    CloseStartupWizard();
    // Comes before the base class, which closes the documents that are still open here.
    SaveRestartData();
    QUIMDIFrameWnd::OnEndSession(bEnding);
}

CString CMainFrame::GetPictureRequest()
{
    CString strPath;
    // Without a buffer the call answers the length with its terminating null, or 0 when the
    // variable is not set. A path of 8 characters gives 9; an empty value counts as no request.
    const DWORD nLength = ::GetEnvironmentVariable(_T("VECTRINE_SCREENSHOT"), nullptr, 0);
    if (nLength > 1) {
        ::GetEnvironmentVariable(_T("VECTRINE_SCREENSHOT"), strPath.GetBuffer(static_cast<int>(nLength)), nLength);
        strPath.ReleaseBuffer();
    }
    return strPath;
}

void CMainFrame::OnShowWindow(BOOL bShow, UINT nStatus)
{
    QUIMDIFrameWnd::OnShowWindow(bShow, nStatus);
    // The picture is taken once start-up has finished and the first
    // document window is there: the message waits for the loop.
    if (bShow && !m_bPictureQueued && !GetPictureRequest().IsEmpty()) {
        // Set before posting, so hiding and showing the frame again does not ask for another
        // picture.
        m_bPictureQueued = true;
        PostMessage(WM_VN_SAVEPICTURE);
    }
}

LRESULT CMainFrame::OnSavePicture(WPARAM, LPARAM)
{
    const CString path = GetPictureRequest();
    if (path.IsEmpty())
        return 0;
    // Written beside and renamed, so a watcher never reads half a picture.
    const CString partial = path + L".part.png";
    RecalcLayout();
    UpdateWindow();
    if (::VnSaveWindowImage(m_hWnd, partial))
        ::MoveFileExW(partial, path, MOVEFILE_REPLACE_EXISTING);
    // Also 1 when the picture could not be written; 0 means that none was requested.
    return 1;
}

LRESULT CMainFrame::OnHandOver(WPARAM, LPARAM)
{
    if (CVectrineApp* pApp = GetVectrineApp())
        pApp->ProcessHandOvers();
    if (IsIconic())
        ShowWindow(SW_RESTORE);
    SetForegroundWindow();
    // A picture is posted at every hand-over, whatever m_bPictureQueued says, and after the window
    // has been restored.
    if (!GetPictureRequest().IsEmpty())
        PostMessage(WM_VN_SAVEPICTURE);
    return 0;
}

// Hints that are null, or that come before the status bar has a window, are dropped; SetProgress
// and SetProgressRange do the same.
void CMainFrame::StartProgress(const ProgressHint* hint)
{
    QUICustomStatusBar* pBar = GetStatusBar();
    if (hint == nullptr || pBar->m_hWnd == nullptr)
        return;
    pBar->InitializeProgressControl(hint->m_caption, hint->m_start, hint->m_end, hint->m_pos, hint->m_step, 0,
                                    hint->m_thirdColour, hint->m_firstColour, hint->m_secondColour, FALSE);
}

void CMainFrame::SetProgress(const ProgressHint* hint)
{
    if (QUICustomStatusBar* pBar = GetStatusBar(); hint != nullptr && pBar->m_hWnd != nullptr)
        pBar->SetProgress(hint->m_pos);
}

void CMainFrame::SetProgressRange(const ProgressHint* hint)
{
    if (QUICustomStatusBar* pBar = GetStatusBar(); hint != nullptr && pBar->m_hWnd != nullptr)
        pBar->ChangeProgressRange(hint->m_start, hint->m_end, hint->m_pos);
}

void CMainFrame::EndProgress()
{
    // Both bars: a progress begun before preview switched bars ends too.
    if (m_wndStatusBar.m_hWnd != nullptr)
        m_wndStatusBar.UninitializeProgressControl();
    if (m_pPreviewStatusBar && m_pPreviewStatusBar->m_hWnd != nullptr)
        m_pPreviewStatusBar->UninitializeProgressControl();
}

namespace {

const std::vector<CVectrineApp::WebSite*>* WebSites()
{
    auto* pApp = dynamic_cast<CVectrineApp*>(AfxGetApp());
    return pApp != nullptr ? &pApp->GetWebSites() : nullptr;
}

} // namespace

// False without a message when the index is out of range, false with one when the address could
// not be opened.
bool CMainFrame::OpenWebSite(int index)
{
    const auto* pSites = WebSites();
    const int count = pSites != nullptr ? static_cast<int>(pSites->size()) : 0;
    if (index < 0 || index >= count)
        return false;
    // Anything but a web page or mail address is refused with the message,
    // as an address the opener could not take.
    if (OpenWebAddress((*pSites)[index]->url))
        return true;
    AfxMessageBox(IDS_WEBSITE_OPEN_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// The prompts of the web site items come from the site list: the hint, or the address when there
// is none. An id without a site gives an empty prompt.
void CMainFrame::GetMessageString(UINT nID, CString& rMessage) const
{
    if (nID >= ID_HELP_WEBSITE_FIRST && nID <= ID_HELP_WEBSITE_LAST) {
        const auto* pSites = WebSites();
        const size_t index = nID - ID_HELP_WEBSITE_FIRST;
        rMessage.Empty();
        if (pSites != nullptr && index < pSites->size())
            rMessage = !(*pSites)[index]->hint.IsEmpty() ? (*pSites)[index]->hint : (*pSites)[index]->url;
        return;
    }
    QUIMDIFrameWnd::GetMessageString(nID, rMessage);
}

// The id's distance from the first one is the index, so the third item opens site 2 of the list.
void CMainFrame::OnWebSite(UINT nID) { OpenWebSite(static_cast<int>(nID - ID_HELP_WEBSITE_FIRST)); }

void CMainFrame::OnUpdateWebSite(CCmdUI* pCmdUI)
{
    const auto* pSites = WebSites();
    const UINT index = pCmdUI->m_nID - ID_HELP_WEBSITE_FIRST;
    pCmdUI->Enable(pSites != nullptr && index < pSites->size());
}

void CMainFrame::OnUpdateWebSites(CCmdUI* pCmdUI)
{
    CMenu* pMenu = pCmdUI->m_pMenu;
    if (pMenu == nullptr)
        return;
    // The placeholder gives way to one item per site (at most eleven).
    const auto* pSites = WebSites();
    pMenu->DeleteMenu(pCmdUI->m_nIndex, MF_BYPOSITION);
    UINT position = pCmdUI->m_nIndex;
    const size_t count = pSites != nullptr ? std::min<size_t>(pSites->size(), ID_HELP_WEBSITE_LAST - ID_HELP_WEBSITE_FIRST + 1) : 0;
    for (size_t i = 0; i < count; ++i)
        pMenu->InsertMenu(position++, MF_BYPOSITION | MF_STRING, ID_HELP_WEBSITE_FIRST + static_cast<UINT>(i),
                          (*pSites)[i]->name);
    // The menu's walk goes on after the items just put in (one before the
    // next item: the walk steps on, from before the first when none went in).
    pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
    // With the placeholder at 3 and two sites, the items go to 3 and 4, position ends at 5 and the
    // index becomes 4, so the walk steps on to 5. With no site the index becomes 2 and the walk
    // meets the item that moved up to 3.
    pCmdUI->m_nIndex = position - 1;
    // Tells MFC that enabling is settled; otherwise it would enable or grey the item at the new
    // index by whether the placeholder's id has a handler.
    pCmdUI->m_bEnableChanged = TRUE;
}
