// CLineSelectMt: the pointer tool of curves, lines and web objects. Its
// context toolbar offers the line controls, or the brush controls for a
// brush-stroked line, and it keeps the brush preview in step with the
// selection.
#pragma once

#include "tools/SelectMt.h"

class CLineSelectMt : public CSelectMt
{
    DECLARE_DYNCREATE(CLineSelectMt)
public:
    CLineSelectMt() = default;

    void OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint) override;
    void FillContextToolbarIds() override;
};
