// The record the border wizard's pages share: where the design comes from,
// where the border goes, and the border being built.
#pragma once

#include "browser/wizards/BorderEntry.h"

#include <Kernel/Ptr.h>

class CBorderDo;
class CVectrineView;

class CBorderWizardInfo
{
public:
    enum { TypeLibrary = 0, TypeSelection = 1 };
    enum { PositionPage = 0, PositionAroundSelection = 1, PositionCustom = 2 };

    CBorderWizardInfo();
    ~CBorderWizardInfo();

    int m_type { TypeLibrary };
    int m_position { PositionPage };
    int m_hasSelection { 0 };
    int m_editing { 0 };
    CVectrineView* m_pView { nullptr };
    CBorderEntry m_entry;
    Kernel::CPtr<CBorderDo> m_border;
};
