// The brush categories as a tree: "Global", the brush library's folder, with
// its category folders below it, as the Brushes pane and the Brush Edit
// dialog list them in their category combos. The tree is built from the
// library's list of category paths, not from the disk.
#pragma once

#include <QUI/TreeComboBox.h>

#include <afxstr.h>
#include <afxwin.h>

#include <memory>
#include <vector>

class StrokeBrushManager_App;

// One item of a category tree: the category's folder (empty for
// "Document") and its tree item.
struct BrushCategoryEntry {
    CString path;
    QUITreeComboBox::Item item { 0 };
};

using BrushCategoryList = std::vector<std::unique_ptr<BrushCategoryEntry>>;

// Below the parent item, the categories of the library whose folder lies
// directly in the parent path, each with the image, and theirs below them.
void AddChildCategories(QUITreeComboBox& combo, BrushCategoryList& entries, const StrokeBrushManager_App& library,
                        QUITreeComboBox::Item parent, const CString& parentPath, int image);
// Gives the combo's tree its pictures (the images list lives as long as
// the combo): with "Document", 0 a drawing for "Document", 1 a category
// folder and 2 the library for "Global"; without, 0 a folder and 1 "Global".
void SetBrushTreeImages(QUITreeComboBox& combo, CImageList& images, bool withDocument);
// The entry of a tree item; null when none.
BrushCategoryEntry* FindCategoryEntry(const BrushCategoryList& entries, QUITreeComboBox::Item item);
// The entry of a folder path (case-sensitive); null when none.
BrushCategoryEntry* FindCategoryPath(const BrushCategoryList& entries, const CString& path);
