// CExportAnimationPage, the Export Optimizer's "Animation" page (animation
// documents only): the frames, stepping through them or playing them in the
// current preview, each frame's duration and the loop count. The timing
// edits are held here and reach the document when the dialog ends with OK
// or Export, as one step that can be undone; Cancel leaves it untouched.
#pragma once

#include <afxdlgs.h>

#include <map>
#include <vnimaging.h>

class CExportOptions;
class CExportOptionsDialog;
class CLayer;
class CSpread;

class CExportAnimationPage : public CPropertyPage
{
public:
    static constexpr UINT_PTR kPlayTimer = 1;
    static constexpr int kMaxLoops = 999;

    CExportAnimationPage(CExportOptionsDialog& dialog, CExportOptions* pRecord);
    ~CExportAnimationPage() override;

    void Load(CExportOptions* pRecord);
    // Stops a playback.
    void Commit();
    int GetCurrentFrame() const { return m_frame; }
    int GetFrameCount() const;
    bool IsPlaying() const { return m_playing; }
    void ShowFrame(int frame);

    // The loop count and a frame's delay (milliseconds) as edited.
    int GetLoopCount() const { return m_loopCount; }
    int GetDelay(int frame) const;
    // The edits into the document as one undoable step; nothing when none.
    void ApplyTiming();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    CSpread* GetSpread() const;
    CLayer* FrameLayer(int frame) const;
    void Play();
    void Stop();
    void UpdateEnabling();
    bool IsAnimationFilter() const;
    void SelectTreeItem(int frame);

    CExportOptionsDialog& m_dialog;
    CExportOptions* m_pRecord;
    int m_frame { 0 };
    int m_loopCount { 0 };
    int m_documentLoopCount { 0 };
    std::map<int, int> m_delays;  // frame to delay, for the frames edited
    bool m_playing { false };
    HIMGBITMAPLIST m_frames { nullptr };
    int m_ticks { 0 };
    int m_loopsLeft { 0 };
    BOOL m_onionSkinning { FALSE };
    bool m_updating { false };
};
