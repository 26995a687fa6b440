// A resizable dialog that previews what a render engine plays: the engine's
// picture over a centred row of picture buttons (start, previous frame, play
// or pause, next frame, end), with OK and Cancel kept at their distance from
// the lower right corner. A subclass says what range it plays and where the
// engine stands. The engine's notices are posted to the dialog and acted on
// by the dialog's own thread.
#pragma once

#include "engine/state/PlayState.h"
#include "engine/time/TPos.h"
#include "engine/time/TRange.h"

#include <Common/Bitmap.h>
#include <Kernel/Ptr.h>
#include <QUI/HotButton.h>

#include <afxdialog.h>

#include <atomic>
#include <memory>

namespace QuarnAV {
class CPlayable;
class CRenderEngine;
class CVideoPreviewWindow;
} // namespace QuarnAV

namespace QuarnAV::UI {

// A flat button drawn from a "PNG" resource with its transparency: full when
// hot, lighter when not, greyed when disabled.
class CPngButton : public QUIHotButton
{
public:
    bool SetID(UINT command, UINT pngId, HINSTANCE module);
    BOOL Create(UINT command, UINT pngId, CWnd* parent, HINSTANCE module);
    CSize GetImageSize() const;
    // The opacity the picture is drawn with in the button's state.
    BYTE GetOpacity() const;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    Kernel::CPtr<QCBitmap> m_image;
};

class CPreviewDlg : public CDialog
{
public:
    enum Command : UINT { Play = 100, Pause = 101, PreviousFrame = 102, NextFrame = 103, Start = 104, End = 105 };

    // pngIds: play, pause, previous, next, start, end, in module.
    CPreviewDlg(UINT dialogId, const UINT* pngIds, CWnd* parent, HINSTANCE module);
    ~CPreviewDlg() override;

    void Init(CRenderEngine& engine);
    void CleanUp();

    // The command the play button gives now (Play or Pause).
    UINT GetPlayCommand() const { return m_playCommand; }
    CPngButton& GetButton(Command command);
    CWnd* GetPreviewWindow() const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Room below the picture for more controls: the bottom of the picture
    // area (the base leaves it as it is).
    virtual int UpdateAdditionalLayout(int bottom) { return bottom; }
    virtual void SetCurrentTime(const CTPos&) {}
    virtual CTPos GetCurrentPos() = 0;
    virtual CTRange GetRange() = 0;

    void UpdateLayout();
    void DoCommand(UINT command);

    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnStreamsEnded(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    CRenderEngine* m_engine { nullptr };

private:
    static void S_OnRenderNotify(CPlayable* sender, NotifyMsg msg, LONGLONG parameter, DWORD_PTR cookie);
    void SetPlayButton(UINT command);

    std::unique_ptr<CVideoPreviewWindow> m_preview;
    CPngButton m_buttons[5];
    const UINT* m_pngIds;
    HINSTANCE m_module;
    UINT m_playCommand { Play };
    CSize m_okOffset;
    CSize m_cancelOffset;
    CRect m_bar;
    // Where the engine's threads post their notices; null while none may.
    std::atomic<HWND> m_notifyWindow { nullptr };
};

} // namespace QuarnAV::UI
