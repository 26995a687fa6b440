// The Animation Preview dialog: plays the first spread of an animation
// document, whose layers are its frames, with play, stop, back and forward
// buttons, and names the frame shown.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <array>
#include <memory>
#include <vnimaging.h>

class CAnimationCtrl;
class CSpread;
class CTPMouseSensitiveButton;
class CVectrineDoc;

class CAnimationViewer : public CAnsweredDialog
{
public:
    CAnimationViewer(CVectrineDoc* pDoc, CWnd* pParent, int autoplay);
    ~CAnimationViewer() override;

    CAnimationCtrl& GetAnimation() { return *m_pAnimation; }
    CTPMouseSensitiveButton& GetButton(int index) { return *m_buttons[index]; }
    // The tip of a control: the text after the first line feed of the string
    // of its id (Close: string 904), empty when there is none.
    static CString TipText(UINT id);

protected:
    void OnControlsReady() override;
    afx_msg void OnPlay();
    afx_msg void OnStop();
    afx_msg void OnBack();
    afx_msg void OnForward();
    afx_msg LRESULT OnPlayEnded(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnToolTipText(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    // Play back on and stop off after the playback ended or was stepped.
    void ShowStopped();
    void ShowFrameName(int frame);

    CVectrineDoc* m_pDoc;
    CSpread* m_pSpread;
    HIMGBITMAPLIST m_hFrames { nullptr };
    volatile LONG m_bAutoplay { 0 };
    std::unique_ptr<CAnimationCtrl> m_pAnimation;
    std::array<std::unique_ptr<CTPMouseSensitiveButton>, 4> m_buttons;
};
