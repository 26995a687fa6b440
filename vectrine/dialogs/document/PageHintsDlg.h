// CPageHintsDlg: a page hint's note and kind (its colour). Given a spread's
// list of hints it edits the hint at the index and steps through the list,
// the view showing each in turn (the note read-only until "Edit Hint"),
// and deletes the hint shown or every hint of the spread, which ends it;
// without a list OK makes a new hint from the settings, for the caller to
// take and place.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <Kernel/Ptr.h>

class CPageHint;
class CPageHints;
class CVectrineView;

class CPageHintsDlg : public CAnsweredDialog
{
public:
    static constexpr int kKinds = 4;

    CPageHintsDlg(CVectrineView* pView, int spread, CPageHints* pHints, int index);

    // The hint OK made (no list given), or null.
    CPageHint* GetNewHint() const { return m_pNew.Get(); }
    int GetIndex() const { return m_nIndex; }
    // Whether a hint of the list was changed.
    bool IsChanged() const { return m_bChanged; }

protected:
    void OnControlsReady() override;
    void OnOK() override;
    afx_msg void OnPrevious();
    afx_msg void OnNext();
    afx_msg void OnViewEdit();
    afx_msg void OnDelete();
    afx_msg void OnDeleteAll();
    DECLARE_MESSAGE_MAP()

private:
    CPageHint* Current() const;
    void Show();
    int SelectedKind() const;
    // The controls into the hint shown; false when nothing is shown.
    bool Store();
    void Step(int by);

    CVectrineView* m_pView;
    int m_nSpread;
    CPageHints* m_pHints;
    int m_nIndex;
    Kernel::CPtr<CPageHint> m_pNew;
    bool m_bChanged { false };
};
