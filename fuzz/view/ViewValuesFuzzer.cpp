// Reads the bytes as one of the drawing view's stored values (the first byte
// chooses which): the snap grid and the print settings as the registry keeps
// them, a selection stream as a document keeps it, the main window's
// placement. A value that loads is stored again, and that form must load and
// store to the same bytes.
#include "ViewValues.h"

#include "app/MainFrame.h"
#include "model/selection/Selection.h"
#include "model/document/VnDocPrintInfo.h"
#include "view/snap/SnapGrid.h"
#include "view/snap/SnapGridSlice.h"

#include <Kernel/PtrMapsSession.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace ViewValues;

// Loads, stores, loads the stored form and stores it again: both stored
// forms must agree. The check runs on what loaded.
template <class Object, class Check>
void RoundTrip(const unsigned char* data, size_t size, bool maps, Check check)
{
    auto serialize = [maps](Object& object) {
        return [&object, maps](CArchive& ar) {
            if (maps) {
                Persist::CPtrMapsSession session(ar);
                object.Serialize(ar);
            } else {
                object.Serialize(ar);
            }
        };
    };
    Object first;
    if (!Load(data, size, serialize(first)))
        return;
    check(first);
    const Bytes stored = Store(serialize(first));
    Object second;
    if (!Load(stored.data(), stored.size(), serialize(second)))
        abort();  // the program's own form must read
    if (Store(serialize(second)) != stored)
        abort();
}

void CheckSlice(const CSnapGridSlice& slice)
{
    // Snapping divides by the spacing and the grid steps by it.
    if (!std::isfinite(slice.GetSpacing()) || slice.GetSpacing() <= 0)
        abort();
    slice.GetSnapOffset(0);
    slice.GetSnapOffset(INT32_MAX);
    slice.GetSnapOffset(INT32_MIN);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned char kind = data[0] % KindCount;
    ++data;
    --size;
    switch (kind) {
    case SnapGrid:
        RoundTrip<CSnapGrid>(data, size, false, [](const CSnapGrid& grid) {
            CheckSlice(grid.GetSlice(CSnapGrid::Horizontal));
            CheckSlice(grid.GetSlice(CSnapGrid::Vertical));
        });
        break;
    case PrintInfo:
        RoundTrip<CVnDocPrintInfo>(data, size, false, [](const CVnDocPrintInfo&) {});
        break;
    case Selection:
        RoundTrip<CSelection>(data, size, true, [](const CSelection& selection) {
            for (int i = 0; i < selection.GetCount(); ++i)
                if (selection.GetItem(i) == nullptr)
                    abort();  // a selection holds drawing objects only
        });
        break;
    default: {
        WINDOWPLACEMENT placement {};
        if (CMainFrame::ParsePlacement(Bytes(data, data + size), placement) && placement.length != 44)
            abort();
        break;
    }
    }
    return 0;
}
