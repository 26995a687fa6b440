// The start-up wizard: the picture-led start screen from which the user
// begins work. Its choices run the design browsers (a new document from a
// design template or a blank page type, saved work, the samples) while the
// wizard is hidden; it closes with OK when a browser completed and shows
// itself again when one was cancelled. A switch decides whether the New
// command shows it again.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <memory>
#include <vector>

class IBrowserHistory;

// A picture read from a "PNG" resource of the program, as 0x00RRGGBB pixels
// from the top row down; shared by the buttons that show it.
class CStartupPicture
{
public:
    // Null when the resource is missing or cannot be read.
    static std::shared_ptr<const CStartupPicture> Load(UINT id, LPCTSTR type);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The part of the picture from (sourceX, 0) of size cx by cy, at (x, y).
    void Draw(CDC& dc, int x, int y, int cx, int cy, int sourceX) const;

private:
    int m_width { 0 };
    int m_height { 0 };
    std::vector<DWORD> m_pixels;
};

// A button drawn by its picture, a strip of three equal frames side by side:
// frame 1 at rest, frame 0 when the pointer is over it while it is pressed,
// frame 2 when it is only one of the two. It has no text.
class StartupWizardBitmapButton : public CButton
{
public:
    // The frame shown for the state.
    static int FrameFor(bool hot, bool pressed) { return hot && pressed ? 0 : (hot || pressed ? 2 : 1); }

    // Replaces the picture; a made button takes the size of one frame where
    // it stands. A missing resource leaves the button without a picture.
    void SetBitmap(UINT id, LPCTSTR type);
    // The button at (x, y) of the parent, 10 by 10 pixels until it has a picture.
    BOOL Create(int x, int y, CWnd* pParent, UINT id);

    const std::shared_ptr<const CStartupPicture>& GetPicture() const { return m_picture; }
    UINT GetPictureId() const { return m_nPictureId; }
    bool IsHot() const { return m_bHot; }

protected:
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void FitToFrame();

    std::shared_ptr<const CStartupPicture> m_picture;
    UINT m_nPictureId { 0 };
    bool m_bHot { false };
};

class StartupWizard : public CAnsweredDialog
{
public:
    // The choices the picture buttons offer.
    enum class Choice { Design, Drawing, Open, Samples, Tour };
    // Shows (non-zero first parameter) or hides the wizard.
    static constexpr UINT WM_SHOW_WIZARD = WM_USER + 256;
    // The client area the pictures are laid out on.
    static constexpr int kClientWidth = 640;
    static constexpr int kClientHeight = 332;

    explicit StartupWizard(CWnd* pParent = nullptr);
    ~StartupWizard() override;

    // Set by the caller before the wizard runs; the wizard only keeps them.
    void SetActiveDocument(CDocument* pDocument) { m_pActiveDocument = pDocument; }
    void SetMainFrame(CWnd* pFrame) { m_pMainFrame = pFrame; }
    // The recent-file list the open browser shows under "History".
    void SetHistory(IBrowserHistory* pHistory) { m_pHistory = pHistory; }

    // After OK: the user left the start-from-scratch browser through its
    // custom page setup, so a blank document and the page setup follow.
    bool IsCustomPageSetup() const { return m_bCustomPageSetup; }
    BOOL GetShowNextTime() const { return m_nShowNextTime; }

    StartupWizardBitmapButton& GetPictureButton(Choice choice);
    StartupWizardBitmapButton& GetNextTimeButton() { return m_buttons[5]; }
    StartupWizardBitmapButton& GetCloseButton() { return m_buttons[6]; }
    const std::shared_ptr<const CStartupPicture>& GetBackground() const { return m_background; }

    // Whether the installation's registry lists, under the section followed
    // by "\Files", a file that exists.
    static bool HasInstalledFile(LPCTSTR section);

protected:
    // Runs the choice's browser modally and answers its result (IDOK when it
    // completed); customPageSetup is set when the user left it for a custom
    // page setup.
    virtual INT_PTR RunBrowser(Choice choice, bool& customPageSetup);
    // The choices' missing-content tips, on a manager made for the call that
    // shows them even when tips are switched off.
    virtual void ShowTip(UINT tip);

    // The pictures and their buttons, the switch's state, the window's size.
    void OnControlsReady() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg LRESULT OnShowWizard(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDesign();
    afx_msg void OnDrawing();
    afx_msg void OnOpen();
    afx_msg void OnSamples();
    afx_msg void OnTour();
    afx_msg void OnNextTime();
    DECLARE_MESSAGE_MAP()

private:
    // Hides the wizard, runs the browser, then ends with OK or shows the
    // wizard again; a click while a choice is handled is ignored.
    void Choose(Choice choice);
    bool m_bBusy { false };

    // Design, drawing, open, samples, tour, the next-time switch, close.
    StartupWizardBitmapButton m_buttons[7];
    std::shared_ptr<const CStartupPicture> m_background;
    // The hidden template buttons the picture buttons stand over.
    CButton m_templateButtons[5];
    int m_nShowNextTime { 1 };
    bool m_bCustomPageSetup { false };
    CDocument* m_pActiveDocument { nullptr };
    CWnd* m_pMainFrame { nullptr };
    IBrowserHistory* m_pHistory { nullptr };
};
