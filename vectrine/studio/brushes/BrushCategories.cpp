/*
 * Turns the library's flat list of folder paths into nested tree items, and finds the entry behind
 * an item or a path. AddChildCategories goes through the whole list again at each level, so the
 * paths may come in any order. Each entry ties a tree item to its folder, and the entry list owns
 * it, so a pointer from either finder lasts until that entry is erased.
 */
#include "studio/brushes/BrushCategories.h"

#include "model/tables/brushes/StrokeBrushManager_App.h"

#include "Vectrine/StudioGalleryRes.h"

#include <utility>

void AddChildCategories(QUITreeComboBox& combo, BrushCategoryList& entries, const StrokeBrushManager_App& library,
                        QUITreeComboBox::Item parent, const CString& parentPath, int image)
{
    const CStringArray& groups = library.GetGroupNames();
    for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
        // With one form for separators, "C:/b/ink/" becomes "C:\b\ink", giving the folder "C:\b"
        // and the name "ink"; it is added when the parent path is exactly "C:\b".
        CString path = groups[i];
        path.Replace(L'/', L'\\');
        path.TrimRight(L'\\');
        const int split = path.ReverseFind(L'\\');
        const CString folder = split < 0 ? CString() : path.Left(split);
        const CString name = split < 0 ? path : path.Mid(split + 1);
        if (folder != parentPath)
            continue;
        auto entry = std::make_unique<BrushCategoryEntry>();
        entry->path = path;
        entry->item = combo.InsertItem(name, image, parent);
        // Copied out first, because entry is null once it has been moved into the list.
        const QUITreeComboBox::Item item = entry->item;
        entries.push_back(std::move(entry));
        AddChildCategories(combo, entries, library, item, path, image);
    }
}

void SetBrushTreeImages(QUITreeComboBox& combo, CImageList& images, bool withDocument)
{
    if (images.GetSafeHandle() == nullptr && !images.Create(14, 14, ILC_COLOR32 | ILC_MASK, 3, 0))
        return;
    // The gallery's pictures, each with the colour its background is drawn in.
    const std::pair<UINT, COLORREF> document { IDB_GALLERY_CATEGORY, RGB(255, 255, 255) };
    const std::pair<UINT, COLORREF> folder { IDB_GALLERY_FOLDER, RGB(255, 255, 255) };
    const std::pair<UINT, COLORREF> global { IDB_GALLERY_ROOT, RGB(255, 0, 255) };
    std::vector<std::pair<UINT, COLORREF>> pictures { folder, global };
    if (withDocument)
        pictures.insert(pictures.begin(), document);
    for (const auto& [id, mask] : pictures) {
        CBitmap bitmap;
        // Pixels in the mask colour become transparent in the image list.
        if (bitmap.LoadBitmap(id))
            images.Add(&bitmap, mask);
    }
    combo.GetTreeCtrl().SetImageList(&images, TVSIL_NORMAL);
}

BrushCategoryEntry* FindCategoryEntry(const BrushCategoryList& entries, QUITreeComboBox::Item item)
{
    // Zero is the value of an entry that has no tree item yet, so it must not match one.
    if (item == 0)
        return nullptr;
    for (const auto& entry : entries)
        if (entry->item == item)
            return entry.get();
    return nullptr;
}

BrushCategoryEntry* FindCategoryPath(const BrushCategoryList& entries, const CString& path)
{
    for (const auto& entry : entries)
        if (entry->path == path)
            return entry.get();
    return nullptr;
}
