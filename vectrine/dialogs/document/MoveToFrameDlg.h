// Move Object(s) to Frame: in an animation every layer of the spread is a
// frame, so this is the layer dialog under the frames' wording; the choice is
// the frame's layer index.
#pragma once

#include "dialogs/document/MoveToLayerDlg.h"

class CMoveToFrameDlg : public CMoveToLayerDlg
{
public:
    CMoveToFrameDlg(CWnd* pParent, const CSpread& spread);
};
