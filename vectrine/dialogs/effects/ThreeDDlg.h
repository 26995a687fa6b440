// The instant 3-D dialog: whether the selected objects are extruded, how
// deep (document units) and in which direction (degrees). It starts from
// the first selected object's effect; OK gives every selected object that
// can take it the effect, as one undoable change.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <Quarn3dApplet/Parameters.h>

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

private:
    void ApplyToSelection();

    CVectrineDoc& m_doc;
    bool m_bOn { true };
    Q3dApplet::Parameters m_parameters;
};
