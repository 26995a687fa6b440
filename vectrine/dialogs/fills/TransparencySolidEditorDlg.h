// CTransparencySolidEditorDlg: the editor of a flat transparency: its
// opacity in per cent, set with a slider or an edit with its up-down, and
// shown in a preview. After OK the edited transparency is read.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>

class CFillPreviewWnd;

class CTransparencySolidEditorDlg : public CAnsweredDialog
{
public:
    explicit CTransparencySolidEditorDlg(const QuarnGDI::CTransparencyFlat& transparency, CWnd* pParent = nullptr);
    ~CTransparencySolidEditorDlg() override;

    const QuarnGDI::CTransparencyFlat& GetTransparency() const { return *m_pTransparency; }
    // "Opacity n%".
    CString GetDescription() const;

    // Both ways rounded to the nearest, ties to the even neighbour.
    static int LevelToPercent(int level);
    static int PercentToLevel(int percent);

protected:
    void OnControlsReady() override;
    afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* pScrollBar);
    afx_msg void OnEditChanged();
    DECLARE_MESSAGE_MAP()

private:
    // Takes the percentage and lets every control but the sender follow.
    void SetPercent(int percent, UINT sender);

    int m_percent { 0 };
    // Set while the controls are made and set up (the up-down writes its
    // first position into the edit) and while they follow a change.
    bool m_bFollowing { true };
    std::unique_ptr<CFillPreviewWnd> m_pPreview;
    std::unique_ptr<QuarnGDI::CTransparencyFlat> m_pTransparency;
};
