// AdjustImageThreadClient: who asked for an adjusted copy of a bitmap. Going
// away withdraws it from the thread manager, so a result never reaches a
// client that is gone.
#pragma once

#include <QuarnGDI/QuarnGDIForward.h>

class AdjustImageThreadClient
{
public:
    virtual ~AdjustImageThreadClient();
    // The adjusted bitmap, on the user-interface thread.
    virtual void OnAdjusted(QuarnGDI::CLtBitmap* pBitmap) = 0;
    // A request of this client was refused while two adjustments ran and a
    // thread has finished since: the client may ask again.
    virtual void OnAdjustmentSlotFree() {}
};
