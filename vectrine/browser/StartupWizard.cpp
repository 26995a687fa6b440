/*
 * Runs the start screen: pictures are loaded from resources, flattened onto one ground colour and
 * drawn by owner-drawn buttons placed over a background. A click on a browser choice goes through
 * Choose, which hides the wizard, runs the modal browser from RunBrowser and either ends the
 * dialog with OK or shows it again. The design and samples choices first need an installed file
 * and show a tip without one. The tour and the next-time switch leave the wizard open. m_bBusy is
 * shared by the choice handlers and keeps them from nesting.
 */
#include "browser/StartupWizard.h"

#include "browser/BrowserTemplatesDlg.h"

#include "browser/BrowserOpenDlg.h"
#include "dialogs/TipMan.h"
#include "model/settings/Preferences.h"

#include <Vectrine/AppRes.h>
#include <Vectrine/StartupWizardRes.h>

#include <Common/AppRegistry.h>
#include <Common/Registry.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <algorithm>

namespace {

// Where the buttons stand on the background, and their pictures, in the
// order of the wizard's buttons.
struct ButtonPlace {
    UINT id;
    UINT picture;
    int x;
    int y;
};
// The order is a contract: the first five rows follow Choice, whose value indexes m_buttons, and
// rows 5 and 6 are what GetNextTimeButton and GetCloseButton return.
constexpr ButtonPlace kPlaces[] = {
    { IDC_STARTUP_DESIGN, IDP_STARTUP_DESIGN, 320, 88 },
    { IDC_STARTUP_DRAWING, IDP_STARTUP_DRAWING, 320, 115 },
    { IDC_STARTUP_OPEN, IDP_STARTUP_OPEN, 320, 143 },
    { IDC_STARTUP_SAMPLES, IDP_STARTUP_SAMPLES, 320, 169 },
    { IDC_STARTUP_TOUR, IDP_STARTUP_TOUR, 320, 195 },
    { IDC_STARTUP_NEXT_TIME, IDP_STARTUP_NEXT_TIME_ON, 0, 311 },
    { IDCANCEL, IDP_STARTUP_CLOSE, 585, 0 },
};
constexpr LPCTSTR kPictureType = L"PNG";
// The ground that a picture's see-through pixels show.
constexpr DWORD kGround = 0xE8EEF6;

} // namespace

std::shared_ptr<const CStartupPicture> CStartupPicture::Load(UINT id, LPCTSTR type)
{
    // AfxFindResourceHandle falls back to the default resource module when nothing matches, so the
    // resource is looked up once more before it is used.
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(id), type);
    if (module == nullptr || ::FindResourceW(module, MAKEINTRESOURCE(id), type) == nullptr)
        return nullptr;
    QuarnGDI::CLtBitmap bitmap;
    if (!bitmap.Create(module, id, type, 32) || !bitmap.IsValid())
        return nullptr;
    auto picture = std::make_shared<CStartupPicture>();
    std::vector<DWORD> argb;
    bitmap.GetARGB(argb);
    picture->m_width = bitmap.Width();
    picture->m_height = bitmap.Height();
    picture->m_pixels.resize(argb.size());
    // Each colour channel is mixed with the ground by alpha, and 127 rounds to the nearest value.
    // With alpha 128, a red of 255 over the ground's 232 gives (32640 + 29464 + 127) / 255 = 244;
    // with alpha 0 the ground's 232 remains.
    std::transform(argb.begin(), argb.end(), picture->m_pixels.begin(), [](DWORD pixel) {
        const DWORD alpha = pixel >> 24;
        DWORD out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const DWORD over = (pixel >> shift) & 0xFF, under = (kGround >> shift) & 0xFF;
            out |= ((over * alpha + under * (255 - alpha) + 127) / 255) << shift;
        }
        return out;
    });
    return picture;
}

void CStartupPicture::Draw(CDC& dc, int x, int y, int cx, int cy, int sourceX) const
{
    if (m_pixels.empty() || cx <= 0 || cy <= 0)
        return;
    // The whole picture goes as a top-down device-independent bitmap and the
    // frame is cut from it.
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_width;
    // The negative height tells GDI that the first row in memory is the top one, which is how the
    // pixels are stored.
    info.bmiHeader.biHeight = -m_height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The size is cut to what the picture holds, and source and target then use the same size, so
    // nothing is stretched. A picture 30 wide drawn from sourceX 20 gives at most 10 columns.
    cx = std::min(cx, m_width - sourceX);
    cy = std::min(cy, m_height);
    ::StretchDIBits(dc.GetSafeHdc(), x, y, cx, cy, sourceX, 0, cx, cy, m_pixels.data(), &info, DIB_RGB_COLORS,
                    SRCCOPY);
}

BEGIN_MESSAGE_MAP(StartupWizardBitmapButton, CButton)
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSELEAVE, &StartupWizardBitmapButton::OnMouseLeave)
END_MESSAGE_MAP()

void StartupWizardBitmapButton::SetBitmap(UINT id, LPCTSTR type)
{
    m_picture = CStartupPicture::Load(id, type);
    m_nPictureId = id;
    // Before the window exists only the picture is kept; Create then does the sizing.
    if (GetSafeHwnd() != nullptr) {
        FitToFrame();
        Invalidate();
    }
}

BOOL StartupWizardBitmapButton::Create(int x, int y, CWnd* pParent, UINT id)
{
    if (!CButton::Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(x, y, x + 10, y + 10), pParent,
                         id))
        return FALSE;
    FitToFrame();
    return TRUE;
}

void StartupWizardBitmapButton::FitToFrame()
{
    if (m_picture == nullptr)
        return;
    // Whole-number division: a strip 301 wide gives frames of 100, and its last column is not
    // shown.
    SetWindowPos(nullptr, 0, 0, m_picture->Width() / 3, m_picture->Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void StartupWizardBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const CRect rect(lpDrawItemStruct->rcItem);
    if (m_picture == nullptr) {
        pDC->FillSolidRect(rect, ::GetSysColor(COLOR_BTNFACE));
        return;
    }
    const bool pressed = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    const int frameWidth = m_picture->Width() / 3;
    // The frame number times the frame width is the left edge in the strip: with frames 100 wide,
    // a button at rest uses frame 1 and starts at 100.
    m_picture->Draw(*pDC, rect.left, rect.top, frameWidth, m_picture->Height(), FrameFor(m_bHot, pressed) * frameWidth);
}

void StartupWizardBitmapButton::OnMouseMove(UINT nFlags, CPoint point)
{
    // Leave tracking is requested once per visit. Windows drops the request when it sends
    // WM_MOUSELEAVE, which clears m_bHot, so the next move over the button asks again.
    if (!m_bHot) {
        m_bHot = true;
        TRACKMOUSEEVENT track { sizeof track, TME_LEAVE, m_hWnd, 0 };
        ::TrackMouseEvent(&track);
        Invalidate(FALSE);
    }
    CButton::OnMouseMove(nFlags, point);
}

LRESULT StartupWizardBitmapButton::OnMouseLeave(WPARAM, LPARAM)
{
    m_bHot = false;
    Invalidate(FALSE);
    return 0;
}

BEGIN_MESSAGE_MAP(StartupWizard, CAnsweredDialog)
    ON_WM_PAINT()
    ON_MESSAGE(StartupWizard::WM_SHOW_WIZARD, &StartupWizard::OnShowWizard)
    ON_BN_CLICKED(IDC_STARTUP_DESIGN, &StartupWizard::OnDesign)
    ON_BN_CLICKED(IDC_STARTUP_DRAWING, &StartupWizard::OnDrawing)
    ON_BN_CLICKED(IDC_STARTUP_OPEN, &StartupWizard::OnOpen)
    ON_BN_CLICKED(IDC_STARTUP_SAMPLES, &StartupWizard::OnSamples)
    ON_BN_CLICKED(IDC_STARTUP_TOUR, &StartupWizard::OnTour)
    ON_BN_CLICKED(IDC_STARTUP_NEXT_TIME, &StartupWizard::OnNextTime)
END_MESSAGE_MAP()

StartupWizard::StartupWizard(CWnd* pParent)
    : CAnsweredDialog(IDD_STARTUP_WIZARD, pParent),
      m_nShowNextTime(CPreferences::Wizards().IsStartupWizard() ? 1 : 0)
{
}

StartupWizard::~StartupWizard() = default;

StartupWizardBitmapButton& StartupWizard::GetPictureButton(Choice choice)
{
    return m_buttons[static_cast<int>(choice)];
}

bool StartupWizard::HasInstalledFile(LPCTSTR section)
{
    const QCRegistry& machine = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::Machine);
    const CString key = CString(section) + L"\\Files";
    std::vector<CString> names;
    if (!machine.GetValueNameList(key, names))
        return false;
    // Looks at the values under, for example, Templates\Files until one holds the path of an
    // existing file. An empty path or a folder does not count, so a list whose files have all been
    // deleted answers false.
    return std::any_of(names.begin(), names.end(), [&](const CString& name) {
        const CString path = machine.GetString(key, name);
        const DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path);
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    });
}

void StartupWizard::OnControlsReady()
{
    m_background = CStartupPicture::Load(IDP_STARTUP_BACKGROUND, kPictureType);
    for (size_t i = 0; i < std::size(kPlaces); ++i) {
        // The picture is set before Create, so that the button takes its frame size as soon as it
        // is made. The switch starts with its "on" picture, and the exchange after the loop puts
        // in the one that fits the state.
        m_buttons[i].SetBitmap(kPlaces[i].picture, kPictureType);
        m_buttons[i].Create(kPlaces[i].x, kPlaces[i].y, this, kPlaces[i].id);
    }
    // The switch shows its state.
    UpdateData(FALSE);
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // The difference between window and client size is the frame and caption. If these take 6 by
    // 29 pixels, the window becomes 646 by 361 around the 640 by 332 client area. Centring comes
    // after this, since it depends on the final size.
    SetWindowPos(nullptr, 0, 0, window.Width() - client.Width() + kClientWidth,
                 window.Height() - client.Height() + kClientHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
}

void StartupWizard::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    const UINT hidden[] = { IDC_STARTUP_DESIGN, IDC_STARTUP_DRAWING, IDC_STARTUP_OPEN, IDC_STARTUP_TOUR,
                            IDC_STARTUP_SAMPLES };
    // The exchange runs again with every UpdateData, so a button that is already attached is
    // passed over. The order here is not that of Choice: tour is index 3 and samples index 4.
    for (size_t i = 0; i < std::size(hidden); ++i)
        if (m_templateButtons[i].GetSafeHwnd() == nullptr)
            DDX_Control(pDX, hidden[i], m_templateButtons[i]);
    DDX_Check(pDX, IDC_STARTUP_NEXT_TIME, m_nShowNextTime);
    StartupWizardBitmapButton& nextTime = GetNextTimeButton();
    // The exchange can run before OnControlsReady has made the switch's button; there is then
    // nothing to repaint.
    if (nextTime.GetSafeHwnd() != nullptr) {
        nextTime.SetBitmap(m_nShowNextTime ? IDP_STARTUP_NEXT_TIME_ON : IDP_STARTUP_NEXT_TIME_OFF, kPictureType);
        nextTime.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

void StartupWizard::OnPaint()
{
    // Made even without a background, because CPaintDC validates the update region; otherwise
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (m_background != nullptr)
        m_background->Draw(dc, 0, 0, 640, 456, 0);
}

LRESULT StartupWizard::OnShowWizard(WPARAM wParam, LPARAM)
{
    ShowWindow(wParam != 0 ? SW_SHOW : SW_HIDE);
    return 0;
}

// The browsers get the main frame as parent, not the wizard, which Choose has hidden by then. Only
// the drawing choice writes customPageSetup; a choice without a browser, such as Tour, counts as
// cancelled.
INT_PTR StartupWizard::RunBrowser(Choice choice, bool& customPageSetup)
{
    switch (choice) {
    case Choice::Open: {
        CBrowserOpenDlg browser(m_pMainFrame);
        browser.SetHistory(m_pHistory);
        return browser.DoModal();
    }
    case Choice::Drawing: {
        CBrowserScratchDlg browser(m_pMainFrame, CString(MAKEINTRESOURCE(IDS_PUBLICATION_TYPES)));
        const INT_PTR result = browser.DoModal();
        // Read after DoModal while the dialog object still exists; Choose keeps the answer only
        // when the result is IDOK.
        customPageSetup = browser.IsCustomPageSetup();
        return result;
    }
    case Choice::Design:
    case Choice::Samples: {
        CBrowserTemplatesDlg browser(m_pMainFrame, choice == Choice::Design ? L"Templates" : L"Samples",
                                     choice == Choice::Design);
        return browser.DoModal();
    }
    default:
        return IDCANCEL;
    }
}

void StartupWizard::ShowTip(UINT tip)
{
    CTipMan tips;
    tips.ShowTip(tip, true, false, this);
}

void StartupWizard::Choose(Choice choice)
{
    // Sent, not posted, so the wizard is already hidden when the browser opens.
    SendMessage(WM_SHOW_WIZARD, 0);
    bool customPageSetup = false;
    if (RunBrowser(choice, customPageSetup) != IDOK) {
        SendMessage(WM_SHOW_WIZARD, 1);
        return;
    }
    if (choice == Choice::Drawing)
        m_bCustomPageSetup = customPageSetup;
    // EndDialog only marks the modal loop to end, so control still returns to the click handler,
    // which clears m_bBusy.
    EndDialog(IDOK);
}

void StartupWizard::OnDesign()
{
    if (m_bBusy)
        return;
    // A modal browser or tip handles messages while it runs, so another click could arrive before
    // this one is finished; the flag makes that click do nothing.
    m_bBusy = true;
    if (!HasInstalledFile(L"Templates")) {
        ShowTip(IDS_TIP_NO_TEMPLATES);
        SetFocus();
    } else {
        Choose(Choice::Design);
    }
    m_bBusy = false;
}

void StartupWizard::OnDrawing()
{
    if (m_bBusy)
        return;
    m_bBusy = true;
    Choose(Choice::Drawing);
    m_bBusy = false;
}

void StartupWizard::OnOpen()
{
    if (m_bBusy)
        return;
    m_bBusy = true;
    Choose(Choice::Open);
    m_bBusy = false;
}

void StartupWizard::OnSamples()
{
    if (m_bBusy)
        return;
    m_bBusy = true;
    // Without an installed sample only the tip appears; Choose is not reached, so the wizard stays
    // visible.
    if (!HasInstalledFile(L"Samples"))
        ShowTip(IDS_TIP_NO_SAMPLES);
    else
        Choose(Choice::Samples);
    m_bBusy = false;
}

void StartupWizard::OnTour()
{
    if (m_bBusy)
        return;
    m_bBusy = true;
    // The command goes straight to the application object instead of through the main frame; code
    // 0 is CN_COMMAND, an ordinary menu command.
    if (CWinApp* pApp = AfxGetApp())
        pApp->OnCmdMsg(ID_HELP_TUTORIALS, 0, nullptr, nullptr);
    m_bBusy = false;
}

void StartupWizard::OnNextTime()
{
    m_nShowNextTime = m_nShowNextTime ? 0 : 1;
    // Saved at the click, so the choice holds even if the wizard is cancelled afterwards.
    CPreferences::Wizards().SetStartupWizard(m_nShowNextTime);
    // FALSE carries the new value to the control and changes the picture; TRUE would read the
    // control's old state back over it.
    UpdateData(FALSE);
}
