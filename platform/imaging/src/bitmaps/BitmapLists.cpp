/*
 * Keeps an ordered list of bitmaps and owns their pixels. Inserting moves a bitmap in and empties
 * the caller's handle, reading lends out a view, and deleting items or destroying the list frees
 * the pixels. Copying builds a second list with pixels of its own, through the same insert path.
 */
#include <vnimaging.h>

#include <new>
#include <vector>

struct _IMGBITMAPLIST {
    std::vector<IMGBITMAPHANDLE> items;
};

int ImgCreateBitmapList(HIMGBITMAPLIST* phList)
{
    if (!phList)
        return IMG_ERROR_INV_PARAMETER;
    *phList = new (std::nothrow) _IMGBITMAPLIST;
    return *phList ? IMG_SUCCESS : IMG_ERROR_NO_MEMORY;
}

int ImgDestroyBitmapList(HIMGBITMAPLIST hList)
{
    if (!hList)
        return IMG_ERROR_INV_PARAMETER;
    for (IMGBITMAPHANDLE& item : hList->items)
        ImgFreeBitmap(&item);
    delete hList;
    return IMG_SUCCESS;
}

int ImgGetBitmapListCount(HIMGBITMAPLIST hList, UINT* puCount)
{
    if (!hList || !puCount)
        return IMG_ERROR_INV_PARAMETER;
    *puCount = static_cast<UINT>(hList->items.size());
    return IMG_SUCCESS;
}

int ImgInsertBitmapListItem(HIMGBITMAPLIST hList, UINT uIndex, IMGBITMAPHANDLE* pBitmap)
{
    if (!hList || !pBitmap)
        return IMG_ERROR_INV_PARAMETER;
    // Only a handle that owns its pixels may enter, since the list will free them later; views and
    // attached memory are refused.
    if (!pBitmap->Data || !pBitmap->Flags.Allocated)
        return IMG_ERROR_NO_BITMAP;
    const size_t count = hList->items.size();
    const size_t at = uIndex == IMG_APPEND ? count : uIndex;
    if (at > count)
        return IMG_ERROR_INDEX;
    try {
        hList->items.insert(hList->items.begin() + static_cast<std::ptrdiff_t>(at), *pBitmap);
    } catch (const std::bad_alloc&) {
        return IMG_ERROR_NO_MEMORY;
    }
    // The list now owns the pixels, so the caller's handle is cleared to prevent a second release.
    // On the error returns above, the caller still owns them.
    ImgInitBitmapHandle(pBitmap);
    return IMG_SUCCESS;
}

// The view is usable only while the item stays in the list; its pixels go when the item is deleted
// or the list destroyed.
int ImgGetBitmapListItem(HIMGBITMAPLIST hList, UINT uIndex, IMGBITMAPHANDLE* pBitmap)
{
    if (!hList || !pBitmap)
        return IMG_ERROR_INV_PARAMETER;
    if (uIndex >= hList->items.size())
        return IMG_ERROR_INDEX;
    *pBitmap = hList->items[uIndex];
    // A view of the list's pixels: freeing it must not release them.
    pBitmap->Flags.Allocated = 0;
    return IMG_SUCCESS;
}

// Meant for a view from ImgGetBitmapListItem whose descriptive fields were edited.
int ImgSetBitmapListItem(HIMGBITMAPLIST hList, UINT uIndex, const IMGBITMAPHANDLE* pBitmap)
{
    if (!hList || !pBitmap)
        return IMG_ERROR_INV_PARAMETER;
    if (uIndex >= hList->items.size())
        return IMG_ERROR_INDEX;
    IMGBITMAPHANDLE& item = hList->items[uIndex];
    // Only the fields change: the pixels and their shape stay the item's.
    if (pBitmap->Data != item.Data || pBitmap->Width != item.Width || pBitmap->Height != item.Height ||
        pBitmap->BitsPerPixel != item.BitsPerPixel || pBitmap->BytesPerLine != item.BytesPerLine)
        return IMG_ERROR_INV_PARAMETER;
    item.ViewPerspective = pBitmap->ViewPerspective;
    item.Order = pBitmap->Order;
    item.XResolution = pBitmap->XResolution;
    item.YResolution = pBitmap->YResolution;
    item.Flags.Transparency = pBitmap->Flags.Transparency;
    item.Transparency = pBitmap->Transparency;
    item.Delay = pBitmap->Delay;
    item.Disposal = pBitmap->Disposal;
    item.Left = pBitmap->Left;
    item.Top = pBitmap->Top;
    return IMG_SUCCESS;
}

int ImgDeleteBitmapListItems(HIMGBITMAPLIST hList, UINT uIndex, UINT uCount)
{
    if (!hList)
        return IMG_ERROR_INV_PARAMETER;
    const size_t count = hList->items.size();
    // Subtracting avoids a sum that could wrap. With 5 items, index 3 and count 4 fail because 4 >
    // 2; count 0 at index 5 is allowed.
    if (uIndex > count || uCount > count - uIndex)
        return IMG_ERROR_INDEX;
    auto first = hList->items.begin() + static_cast<std::ptrdiff_t>(uIndex);
    for (auto it = first; it != first + static_cast<std::ptrdiff_t>(uCount); ++it)
        ImgFreeBitmap(&*it);
    hList->items.erase(first, first + static_cast<std::ptrdiff_t>(uCount));
    return IMG_SUCCESS;
}

// All or nothing: on any failure the partial list is destroyed and *phDest is left as it was.
int ImgCopyBitmapListItems(HIMGBITMAPLIST* phDest, HIMGBITMAPLIST hSource, UINT uIndex, UINT uCount)
{
    if (!phDest || !hSource)
        return IMG_ERROR_INV_PARAMETER;
    const size_t count = hSource->items.size();
    if (uIndex > count || uCount > count - uIndex)
        return IMG_ERROR_INDEX;
    HIMGBITMAPLIST copy = nullptr;
    int result = ImgCreateBitmapList(&copy);
    for (UINT i = 0; result == IMG_SUCCESS && i < uCount; ++i) {
        IMGBITMAPHANDLE item;
        result = ImgCopyBitmap(&item, &hSource->items[uIndex + i]);
        // A successful insert empties item, so it needs freeing here only when the insert fails.
        if (result == IMG_SUCCESS && (result = ImgInsertBitmapListItem(copy, IMG_APPEND, &item)) != IMG_SUCCESS)
            ImgFreeBitmap(&item);
    }
    if (result != IMG_SUCCESS) {
        if (copy)
            ImgDestroyBitmapList(copy);
        return result;
    }
    *phDest = copy;
    return IMG_SUCCESS;
}
