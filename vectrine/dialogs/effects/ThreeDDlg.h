// The instant 3-D dialog: whether the selected objects are extruded, how
// deep (document units) and in which direction (degrees). It starts from
// the first selected object's effect. Each change shows on the selected
// objects at once, with no undo record; Cancel gives every object the
// parameters and switch it had on opening, and OK makes the change one
// undoable step from that earlier state.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <Quarn3dApplet/Parameters.h>

#include <vector>

class CVectrineDoc;

class CThreeDDlg : public CAnsweredDialog
{
public:
    CThreeDDlg(CVectrineDoc& doc, CWnd* pParent);

    bool IsOn() const { return m_bOn; }
    const Q3dApplet::Parameters& GetParameters() const { return m_parameters; }

protected:
    void OnControlsReady() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnChange();
    DECLARE_MESSAGE_MAP()

private:
    void ReadControls();
    void ApplyToSelection();
    // Every selected object's effect as it was on opening.
    void RestoreSaved();

    struct Saved {
        bool on;
        bool hasEffect;
        Q3dApplet::Parameters parameters;
    };

    CVectrineDoc& m_doc;
    bool m_bOn { true };
    Q3dApplet::Parameters m_parameters;
    std::vector<Saved> m_saved;
    bool m_ready { false };
    bool m_liveChanged { false };
};
