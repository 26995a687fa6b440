// A shed that can be collapsed to its tab strip and expanded again.
#pragma once

#include <QUI/Dock/Shed.h>

namespace QUI::Dock {

class LimitShed : public Shed
{
    DECLARE_DYNAMIC(LimitShed)
public:
    explicit LimitShed(Farm& farm) : Shed(farm) {}

    bool IsExpanded() const override { return m_expanded; }
    void Expand();
    void Collapse();
    // Sets the state without laying the farm out again.
    void SetExpanded(bool expanded) { m_expanded = expanded; }

private:
    bool m_expanded { true };
};

} // namespace QUI::Dock
