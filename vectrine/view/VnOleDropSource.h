// The drop source of drags that start in the program: once the drag has
// really started, the cursor is the one the current tool of the view where
// it began gives for a drag, or the system's own.
#pragma once

#include <afxole.h>

class CVectrineView;

class CVnOleDropSource : public COleDropSource
{
public:
    CVnOleDropSource() = default;
    ~CVnOleDropSource() override = default;

    SCODE GiveFeedback(DROPEFFECT dropEffect) override;

    // The view that holds the focus window (found on first use), or null.
    CVectrineView* GetView();

private:
    CVectrineView* m_pView { nullptr };
    bool m_bLookedForView { false };
};
