// CMcGdiFileLb: a grid of picture files. Each item is a file path, read the
// first time its cell is drawn; with captions the file's name is shown
// under its picture.
#pragma once

#include "dialogs/controls/McListBox.h"

#include <afxcoll.h>

#include <memory>
#include <vector>

class CGdiFile;

class CMcGdiFileLb : public CMcListBox
{
    DECLARE_DYNAMIC(CMcGdiFileLb)
public:
    CMcGdiFileLb();
    ~CMcGdiFileLb() override;

    // The new item's index.
    int AddFile(LPCTSTR path);
    // A new path for the item: its picture is read again.
    void ReplaceFile(int index, LPCTSTR path);
    // The selection's path for a negative index; empty for none.
    CString GetPath(int index) const;
    // Read from the path on first use; null when it cannot be read.
    CGdiFile* GetPicture(int index);
    // Takes the picture in place of what the path would give.
    void SetPicture(int index, std::unique_ptr<CGdiFile> picture);

protected:
    void OnReset() override;
    void DrawItemImage(CDC& dc, const CRect& rect, int row) override;

private:
    struct Item {
        CString path;
        std::unique_ptr<CGdiFile> picture;
        bool read { false };
    };
    std::vector<Item> m_items;
};
