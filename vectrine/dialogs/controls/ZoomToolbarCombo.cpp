/*
 * Fills the zoom box from a fixed table once the control exists, formatting percentages and
 * loading the named entries from resources.
 */
#include "dialogs/controls/ZoomToolbarCombo.h"

#include "Vectrine/DialogControlsRes.h"

#include <Common/Unit.h>

namespace {

struct ZoomEntry
{
    DWORD data;
    int percent;  // 0 where a string names the entry
    UINT stringId;
};

// Data is 9.6 times the percentage: 50 gives 480. Both named entries carry 960, as 100 percent
// does, so data alone cannot distinguish them.
constexpr ZoomEntry kZoomEntries[] = {
    { 4800, 500, 0 }, { 1920, 200, 0 }, { 1440, 150, 0 }, { 960, 100, 0 },
    { 720, 75, 0 },   { 480, 50, 0 },   { 240, 25, 0 },   { 96, 10, 0 },
    { 960, 0, IDS_ZOOM_FULL_PAGE }, { 960, 0, IDS_ZOOM_PAGE_WIDTH },
};

}  // namespace

IMPLEMENT_DYNCREATE(ZoomToolbarCombo, CToolbarComboBox)

void ZoomToolbarCombo::OnCreated()
{
    for (const ZoomEntry& entry : kZoomEntries) {
        CString text;
        if (entry.stringId)
            text.LoadString(entry.stringId);
        else
            text = QCUnit(entry.percent, QCUnit::Percent).FormatUnits(true);
        const int index = AddString(text);
        // AddString answers a negative code on failure.
        if (index >= 0)
            SetItemData(index, entry.data);
    }
    SetCurSel(0);
}
