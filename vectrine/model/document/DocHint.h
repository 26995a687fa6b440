// Update hints: the bits of the set that CVectrineDoc::BroadcastHint hands
// to the selection, the object defaults, every view and every server item.
// A hint of 0 means that anything may have changed.
#pragma once

namespace DocHint {

enum : unsigned {
    RefreshAll = 0x1,
    BeginChange = 0x2,
    EndChange = 0x4,
    ObjectsAdded = 0x8,
    ObjectsRemoving = 0x10,
    BeginEdit = 0x20,
    EndEdit = 0x40,
    InvalidateArea = 0x80,
    TextLayout = 0x100,
    LayersChanged = 0x200,
    NewContents = 0x400,
    // 0x800 is sent by nobody; the colour displays take it as a refresh.
    ColourDisplay = 0x800,
    PageLayout = 0x2000,
    ColourTableEntry = 0x4000,
    ColourScheme = 0x8000,
    PrintSettings = 0x20000,
    TransparencyGallery = 0x40000,
    ColoursChanged = 0x80000,
    BitmapCategories = 0x100000,
    BitmapCategoryList = 0x200000,
    ColourTarget = 0x400000,
    ObjectDefaults = 0x800000,
    ObjectsDeleted = 0x1000000,
    CurrentSpread = 0x2000000,
    PaletteChanged = 0x4000000,
    LayerNames = 0x8000000,
    CurrentLayer = 0x10000000,
};

} // namespace DocHint
