// CTransMt: the transparency tool. While it is current, the opacity pane's
// level goes to the tool, for the transparency it edits, rather than to the
// selected objects.
#pragma once

#include "tools/BaseMt.h"

class CTransMt : public CBaseMt
{
    DECLARE_DYNCREATE(CTransMt)
public:
    CTransMt() = default;

    // The level (0..255, 255 opaque) the opacity pane gave last; -1 before any.
    int GetLevel() const { return m_nLevel; }
    void SetLevel(int level);

private:
    int m_nLevel { -1 };
};
