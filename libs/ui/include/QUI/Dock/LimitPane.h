// A pane with limits: the smallest, the preferred and the largest size of
// its window in its shed.
#pragma once

#include <QUI/Dock/Pane.h>

namespace QUI::Dock {

class LimitPane : public Pane
{
    DECLARE_DYNAMIC(LimitPane)
public:
    LimitPane(UINT titleId, int collapseOrder, CSize minimum, CSize best, CSize maximum);

    CSize GetMinSize() const { return m_min; }
    CSize GetBestSize() const { return m_best; }
    CSize GetMaxSize() const { return m_max; }
    void SetSize(const CSize& minimum, const CSize& best, const CSize& maximum);
    void ResetSize() override;

private:
    CSize m_min, m_best, m_max;
    const CSize m_initialMin, m_initialBest, m_initialMax;
};

} // namespace QUI::Dock
