// The galleries of pictures the Fill and Opacity panes offer, by category:
// the preset categories of the installation and the user's own, each a
// folder of thumbnail files. A thumbnail file records where its full picture
// lies and holds a small image of it:
//
//   absolute path length (32 bits) and bytes, 8-bit code page, no zero;
//   relative path length and bytes ("\" category "\" file name);
//   image length and bytes (a 24-bit Windows bitmap file).
//
// Exactly one of the two paths is written. The folders and files are the
// storage: nothing is saved at exit. Names that become paths are refused
// when they are empty, hold a separator or ".." or leave their root.
#pragma once

#include <Kernel/Ptr.h>
#include <QuarnGDI/QuarnGDIForward.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <afx.h>
#include <afxcoll.h>

#include <memory>
#include <vector>

class CFillSharedBitmap;
class CTransparencySharedBitmap;

// The hint object of a change of one category (DocHint::BitmapCategories).
class CBitmapCatogoryChangeHint : public CObject
{
    DECLARE_DYNAMIC(CBitmapCatogoryChangeHint)
public:
    explicit CBitmapCatogoryChangeHint(int index) : m_index(index) {}
    int m_index;
};

class CBitmapCategoryTable
{
public:
    // The thumbnail's box.
    static constexpr int ThumbnailWidth = 85;
    static constexpr int ThumbnailHeight = 64;
    // The longest path a thumbnail records, in bytes of the 8-bit code page.
    static constexpr int MaxPathBytes = 260;

    virtual ~CBitmapCategoryTable();
    // The table, loaded on first use.
    static CBitmapCategoryTable& Instance();

    // Reads the categories of the preset and user roots afresh.
    void Load();
    void Clear();

    int GetCount() const { return static_cast<int>(m_categories.size()); }
    CString GetCategoryName(int index) const;
    int GetBitmapCount(int index) const;
    // The thumbnail's title (no folder, no extension): title "_" extension.
    CString GetBitmapName(int index, int n) const;
    bool IsUserCategory(int index) const;
    CString GetThumbnailPath(int index, int n) const;

    Kernel::CPtr<QuarnGDI::CLtBitmap> LoadCategoryBitmap(int index, int n) const;
    // A fill or transparency of the thumbnail's image; null when it cannot be read.
    CFillSharedBitmap* CreateFill(int index, int n) const;
    CTransparencySharedBitmap* CreateTransparency(int index, int n) const;
    // The full picture the thumbnail names; empty on any reading problem.
    CString GetSourcePath(int index, int n) const;
    Kernel::CPtr<QuarnGDI::CLtBitmap> LoadSourceBitmap(int index, int n) const;
    CFillSharedBitmap* CreateFillFromSource(int index, int n) const;
    CTransparencySharedBitmap* CreateTransparencyFromSource(int index, int n) const;

    void Rescan(int index);
    // The thumbnail file name a source picture gets: title "_" extension ".thm".
    static CString ThumbnailNameFor(LPCTSTR sourcePath);
    // Whether the category holds a thumbnail of that name, case aside.
    bool HasThumbnailFor(int index, LPCTSTR sourcePath) const;
    // Writes the bitmap's thumbnail for that source into the category. False
    // (nothing written) for a path that does not fit the file's field.
    bool AddBitmap(LPCTSTR sourcePath, int index, const QuarnGDI::CLtBitmap& bitmap);
    // Deletes the thumbnail; false when it could not be deleted.
    bool RemoveThumbnail(int index, int n);

    // A user category under the user root; false for a refused or taken name.
    bool NewCategory(LPCTSTR name);
    // A user category's folder and thumbnails; preset categories stay.
    bool DeleteCategory(int index);

    int GetCurrentFillCategory() const { return m_currentFill; }
    void SetCurrentFillCategory(int index) { m_currentFill = index; }
    int GetCurrentTransparencyCategory() const { return m_currentTransparency; }
    void SetCurrentTransparencyCategory(int index) { m_currentTransparency = index; }
    // Written thumbnails record the path relative to the preset root (the
    // program runs to author the installation's galleries).
    void SetAuthoring(bool authoring) { m_authoring = authoring; }

    // Tells the active document that the category changed (or, for -1, the list).
    void Notify(int index) const;

    // A name that may become one folder under a root.
    static bool IsSafeName(const CString& name);
    // The thumbnail file's image, when the file holds one whole.
    static Kernel::CPtr<QuarnGDI::CLtBitmap> ReadThumbnailImage(LPCTSTR path);
    // The thumbnail's bitmap scaled into the box, as a 24-bit bitmap file.
    static bool EncodeThumbnail(const QuarnGDI::CLtBitmap& bitmap, std::vector<BYTE>& file);
    // The two paths of a thumbnail file; false on any reading problem.
    static bool ReadThumbnailPaths(LPCTSTR path, CString& absolute, CString& relative);

private:
    struct Category {
        CString name;
        CString folder;
        bool preset { false };
        CStringArray thumbnails;
    };

    CBitmapCategoryTable() = default;
    void ScanRoot(const CString& root, bool preset);
    const Category* Get(int index) const;
    static CString UserRoot();

    bool m_loaded { false };
    std::vector<std::unique_ptr<Category>> m_categories;
    int m_currentFill { -1 };
    int m_currentTransparency { -1 };
    bool m_authoring { false };
};
