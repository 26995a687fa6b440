/*
 * Replaces the warehouse and clock a preview holds and does nothing more, so a derived preview
 * that must react to a change overrides the setters.
 */
#include "engine/preview/BaseVideoPreview.h"

#include "Cmd/warehouses/VideoWarehouse.h"

#include "engine/clock/Clock.h"

namespace QuarnAV {

CBaseVideoPreview::CBaseVideoPreview(IEngineServices* engine) : CVideoPreview(engine) {}

CBaseVideoPreview::~CBaseVideoPreview() = default;

void CBaseVideoPreview::SetVideoWarehouse(CVideoWarehouse* warehouse)
{
    m_warehouse = warehouse;
}

void CBaseVideoPreview::SetClock(CClock* clock)
{
    m_clock = clock;
}

} // namespace QuarnAV
