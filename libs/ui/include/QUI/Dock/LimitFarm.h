// A farm whose sheds collapse and expand (LimitShed) and whose panes carry
// size limits.
#pragma once

#include <QUI/Dock/Farm.h>

namespace QUI::Dock {

class LimitFarm : public Farm
{
public:
    using Farm::Farm;

    Shed* FactoryCreateShed() override;
};

} // namespace QUI::Dock
