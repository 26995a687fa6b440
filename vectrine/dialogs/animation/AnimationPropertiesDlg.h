// Animation Properties: how often the animation plays (continuously, or a
// number of times) and, when every frame is to show equally long, for how
// long. The fields follow their switches only when values are exchanged.
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "dialogs/controls/EditUnit.h"

class CVectrineDoc;

class CAnimationPropertiesDlg : public CAnsweredDialog
{
public:
    // loops -1: continuously; frameTime -1: the frames' times differ.
    CAnimationPropertiesDlg(int loops, int frameTime, CWnd* pParent);

    int m_nRepeat { 0 };  // 0 continuously, 1 a number of times
    int m_nLoops { 1 };   // -1 after OK with "Loop continuously"
    int m_nFrameTime { 10 };  // hundredths of a second
    int m_bEachFrame { FALSE };

    // What the document offers: its default frame time when every frame of
    // the first spread shows as long as the first (or it has fewer than two),
    // else -1; and its loop count.
    static int OfferedFrameTime(CVectrineDoc& doc);
    static int OfferedLoops(CVectrineDoc& doc);
    // The command's change, as one undoable step: the default frame time and
    // the loop count, and every frame's time when each frame is to show
    // equally long.
    void Apply(CVectrineDoc& doc) const;
    // Shows the dialog for the document and applies it on OK; true then.
    static bool Edit(CWnd* pParent, CVectrineDoc& doc);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    CEditUnit m_loopsEdit;
    CEditUnit m_frameTimeEdit;
};
