#include "studio/brushes/BrushCategories.h"

#include "model/tables/brushes/StrokeBrushManager_App.h"

void AddChildCategories(QUITreeComboBox& combo, BrushCategoryList& entries, const StrokeBrushManager_App& library,
                        QUITreeComboBox::Item parent, const CString& parentPath, int image)
{
    const CStringArray& groups = library.GetGroupNames();
    for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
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
        const QUITreeComboBox::Item item = entry->item;
        entries.push_back(std::move(entry));
        AddChildCategories(combo, entries, library, item, path, image);
    }
}

BrushCategoryEntry* FindCategoryEntry(const BrushCategoryList& entries, QUITreeComboBox::Item item)
{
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
