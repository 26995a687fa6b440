// Frame Properties: the name, style (normal, overlay, background) and display
// time of one frame of an animation, which is a layer of its spread. A new
// name must not be the exact name of another layer (or of a given list).
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "dialogs/controls/EditUnit.h"

#include <vector>

class CSpread;
class CVectrineDoc;

class CFramePropertiesDlg : public CAnsweredDialog
{
public:
    // pNames: the names a new name is tested against; null for the layers of
    // the spread.
    CFramePropertiesDlg(CWnd* pParent, CSpread& spread, int frame, const std::vector<CString>* pNames = nullptr);

    // Hundredths of a second, 1 and more.
    int m_nDuration { 100 };
    int m_nStyle { 0 };
    CString m_strName;

    // The frame command's change: the frame's name, style and display time
    // as one undoable step "Rename Layer".
    void Apply(CVectrineDoc& doc) const;
    // Shows the dialog for the frame and applies it on OK; true then.
    static bool Edit(CWnd* pParent, CVectrineDoc& doc, CSpread& spread, int frame);

protected:
    void OnControlsReady() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    bool IsTaken(const CString& name) const;

    CSpread& m_spread;
    int m_nFrame;
    const std::vector<CString>* m_pNames;
    CString m_strOpeningName;
    CEditUnit m_durationEdit;
};
