#include "studio/GalleryDropFlag.h"

namespace {

// Drops happen on the user-interface thread only.
bool s_bGalleryDrop = false;

} // namespace

void SetGalleryDropFlag()
{
    s_bGalleryDrop = true;
}

bool TakeGalleryDropFlag()
{
    const bool dropped = s_bGalleryDrop;
    s_bGalleryDrop = false;
    return dropped;
}
