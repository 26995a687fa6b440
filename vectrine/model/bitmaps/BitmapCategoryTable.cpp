/*
 * Keeps a list of bitmap categories, each a folder of thumbnail files, and turns an entry into a
 * fill or transparency from either the thumbnail's own image or the source picture whose path it
 * stores. The one shared table scans the disk at its first use; callers then address it by
 * category index and thumbnail number, which a rescan or removal can shift. A thumbnail file is
 * three length-prefixed fields in fixed order: absolute path, relative path, image. Removing a
 * thumbnail and adding or deleting a category end with a hint to the active document, sent once
 * list and disk have been dealt with.
 */
#include "model/bitmaps/BitmapCategoryTable.h"

#include "model/base/KArrayG.h"
#include "model/bitmaps/BitmapTableVn.h"
#include "model/bitmaps/FillSharedBitmap.h"
#include "model/bitmaps/TransparencySharedBitmap.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/host/DocumentHost.h"
#include "model/settings/Configurable.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Common/FileName.h>
#include <vnimaging.h>
#include <windows.h>

#include <cstring>

// The run-time class lets a receiver tell this hint from other CObject hints.
IMPLEMENT_DYNAMIC(CBitmapCatogoryChangeHint, CObject)

namespace {

// Without the dot, which both the search pattern and the thumbnail names add themselves.
const wchar_t kThumbnailExtension[] = L"thm";
const wchar_t kPresetRootValue[] = L"PresetBitmapThumbnailDir";
const wchar_t kUserRootValue[] = L"UserBitmapThumbnailDir";
const wchar_t kPresetPicturesValue[] = L"PresetBitmapRelativeRootDir";

CString RegistryDirectory(LPCTSTR value)
{
    CString folder;
    QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Get(g_strKeyDirectories, value, folder);
    return folder;
}

// The file name after the last separator.
CString FileNameOf(const CString& path)
{
    // Without a separator both searches give -1, so the slice starts at 0 and the whole text is
    // the name.
    const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    return path.Mid(slash + 1);
}

// Bytes of the 8-bit code page, when every character has one.
bool ToCodePage(const CString& text, std::string& bytes)
{
    bytes.clear();
    if (text.IsEmpty())
        return true;
    BOOL usedDefault = FALSE;
    // With best-fit mapping off, a character the code page lacks sets usedDefault instead of
    // becoming a lookalike. This measuring call therefore already refuses a path that would read
    // back differently.
    const int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, text.GetLength(), nullptr, 0, nullptr, &usedDefault);
    if (size <= 0 || usedDefault)
        return false;
    bytes.resize(size_t(size));
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, text.GetLength(), bytes.data(), size, nullptr, &usedDefault);
    return !usedDefault;
}

CString FromCodePage(const std::string& bytes)
{
    if (bytes.empty())
        return CString();
    const int size = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    CString text;
    if (size > 0) {
        ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), text.GetBuffer(size), size);
        // A conversion of counted bytes writes no terminator, so the length has to be given.
        text.ReleaseBuffer(size);
    }
    return text;
}

// A thumbnail file, opened for reading with its size known, so that no
// length field is believed beyond the bytes the file has.
class CThumbnailReader
{
public:
    explicit CThumbnailReader(LPCTSTR path)
    {
        m_file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        LARGE_INTEGER size {};
        // If the file did not open or its size is unknown, m_left stays 0 and a read of one byte
        // or more fails.
        if (m_file != INVALID_HANDLE_VALUE && ::GetFileSizeEx(m_file, &size))
            m_left = static_cast<ULONGLONG>(size.QuadPart);
    }
    ~CThumbnailReader()
    {
        if (m_file != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_file);
    }
    CThumbnailReader(const CThumbnailReader&) = delete;
    CThumbnailReader& operator=(const CThumbnailReader&) = delete;

    bool IsOpen() const { return m_file != INVALID_HANDLE_VALUE; }
    bool Read(void* data, DWORD size)
    {
        if (size > m_left)
            return false;
        DWORD read = 0;
        if (size != 0 && (!::ReadFile(m_file, data, size, &read, nullptr) || read != size))
            return false;
        m_left -= size;
        return true;
    }
    // A length field and the bytes it counts.
    bool ReadField(std::string& bytes)
    {
        DWORD length = 0;
        // The length is checked before the buffer is made. In a file of 10 bytes, 6 are left after
        // the length field, so a length of 7 is refused without allocating anything.
        if (!Read(&length, sizeof(length)) || length > m_left)
            return false;
        bytes.resize(length);
        return Read(bytes.data(), length);
    }

private:
    HANDLE m_file { INVALID_HANDLE_VALUE };
    ULONGLONG m_left { 0 };
};

// The sub-folders of a root, or the thumbnail files of a folder.
void ListEntries(const CString& folder, bool folders, CStringArray& names)
{
    const CString pattern = folder + (folders ? L"\\*.*" : CString(L"\\*.") + kThumbnailExtension);
    WIN32_FIND_DATAW found {};
    HANDLE search = ::FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const CString name(found.cFileName);
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // The attributes decide, not the pattern: a folder whose name ends in the thumbnail
        // extension is not taken for a file. Names are appended in the order the file system gives
        // them, so callers that need an order sort afterwards.
        if (name == L"." || name == L".." || isFolder != folders)
            continue;
        names.Add(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

Kernel::CPtr<QuarnGDI::CLtBitmap> SourceBitmap(const CString& path)
{
    if (path.IsEmpty())
        return nullptr;
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = new QuarnGDI::CLtBitmap;
    if (!bitmap->Load(path, 24) || !bitmap->IsValid())
        return nullptr;
    return bitmap;
}

} // namespace

CBitmapCategoryTable::~CBitmapCategoryTable() = default;

CBitmapCategoryTable& CBitmapCategoryTable::Instance()
{
    static CBitmapCategoryTable table;
    if (!table.m_loaded)
        table.Load();
    return table;
}

// The user root as the table loads it, so that new and deleted categories
// are the folders the scan found.
CString CBitmapCategoryTable::UserRoot()
{
    CString root;
    // An empty root means there is none: Load then skips the user scan, and creating or deleting a
    // category fails.
    if (!QCAppUserFile::Instance().GetUserRegFolder(g_strKeyDirectories, kUserRootValue, root, TRUE))
        root.Empty();
    return root;
}

void CBitmapCategoryTable::Load()
{
    Clear();
    m_loaded = true;
    // Presets come first and each root is sorted by itself, so presets B and D with a user
    // category A are listed as B, D, A.
    const CString presetRoot = RegistryDirectory(kPresetRootValue);
    if (!presetRoot.IsEmpty())
        ScanRoot(presetRoot, true);
    const CString userRoot = UserRoot();
    if (!userRoot.IsEmpty())
        ScanRoot(userRoot, false);
}

void CBitmapCategoryTable::Clear()
{
    m_categories.clear();
    // Indexes into the old list mean nothing once it is gone, so both current choices go back to
    // none.
    m_currentFill = m_currentTransparency = -1;
}

void CBitmapCategoryTable::ScanRoot(const CString& root, bool preset)
{
    CStringArray names;
    ListEntries(root, true, names);
    SortStringArray(names);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        auto category = std::make_unique<Category>();
        category->name = names[i];
        category->folder = root + L"\\" + names[i];
        category->preset = preset;
        m_categories.push_back(std::move(category));
        // Rescan finds the category by its index, so it must already be in the list.
        Rescan(GetCount() - 1);
    }
}

const CBitmapCategoryTable::Category* CBitmapCategoryTable::Get(int index) const
{
    // Null for an index out of range, including the -1 of a cleared current choice; the accessors
    // turn that into an empty or zero answer. The pointer survives growth of the list, but not the
    // removal of its category or a reload.
    return index >= 0 && index < GetCount() ? m_categories[size_t(index)].get() : nullptr;
}

CString CBitmapCategoryTable::GetCategoryName(int index) const
{
    const Category* category = Get(index);
    return category ? category->name : CString();
}

int CBitmapCategoryTable::GetBitmapCount(int index) const
{
    const Category* category = Get(index);
    return category ? int(category->thumbnails.GetSize()) : 0;
}

CString CBitmapCategoryTable::GetBitmapName(int index, int n) const
{
    const Category* category = Get(index);
    if (!category || n < 0 || n >= category->thumbnails.GetSize())
        return CString();
    const CString& file = category->thumbnails[n];
    // Only the last extension goes, so "oak_jpg.thm" is shown as "oak_jpg".
    const int dot = file.ReverseFind(L'.');
    return dot < 0 ? file : file.Left(dot);
}

bool CBitmapCategoryTable::IsUserCategory(int index) const
{
    const Category* category = Get(index);
    return category != nullptr && !category->preset;
}

CString CBitmapCategoryTable::GetThumbnailPath(int index, int n) const
{
    const Category* category = Get(index);
    if (!category || n < 0 || n >= category->thumbnails.GetSize())
        return CString();
    return category->folder + L"\\" + category->thumbnails[n];
}

Kernel::CPtr<QuarnGDI::CLtBitmap> CBitmapCategoryTable::LoadCategoryBitmap(int index, int n) const
{
    const CString path = GetThumbnailPath(index, n);
    return path.IsEmpty() ? nullptr : ReadThumbnailImage(path);
}

// Uses the image stored in the thumbnail, so it works without the source picture but at thumbnail
// size. The image goes through the shared bitmap table first; null when the thumbnail cannot be
// read or the table gives nothing back.
CFillSharedBitmap* CBitmapCategoryTable::CreateFill(int index, int n) const
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> image = LoadCategoryBitmap(index, n);
    CSharedBitmap* shared = image ? CBitmapTableVn::Instance().AddPicture(image.Get()) : nullptr;
    return shared ? new CFillSharedBitmap(shared) : nullptr;
}

CTransparencySharedBitmap* CBitmapCategoryTable::CreateTransparency(int index, int n) const
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> image = LoadCategoryBitmap(index, n);
    CSharedBitmap* shared = image ? CBitmapTableVn::Instance().AddPicture(image.Get()) : nullptr;
    return shared ? new CTransparencySharedBitmap(shared, false) : nullptr;
}

bool CBitmapCategoryTable::ReadThumbnailPaths(LPCTSTR path, CString& absolute, CString& relative)
{
    CThumbnailReader reader(path);
    std::string first, second;
    // The fields are read in file order, and the outputs are set only when both are there, so a
    // failure leaves the caller's strings as they were.
    if (!reader.IsOpen() || !reader.ReadField(first) || !reader.ReadField(second))
        return false;
    absolute = FromCodePage(first);
    relative = FromCodePage(second);
    return true;
}

CString CBitmapCategoryTable::GetSourcePath(int index, int n) const
{
    const Category* category = Get(index);
    CString absolute, relative;
    if (!category || !ReadThumbnailPaths(GetThumbnailPath(index, n), absolute, relative))
        return CString();
    // A user category relies on the full path noted when the picture was added. A preset one
    // ignores it and builds the path from the configured picture root.
    if (!category->preset)
        return absolute;
    const CString pictures = RegistryDirectory(kPresetPicturesValue);
    if (relative.IsEmpty() || pictures.IsEmpty())
        return CString();
    // No separator is added because the relative form starts with one: a root ending in
    // "\Pictures" and "\Wood\oak.jpg" give "\Pictures\Wood\oak.jpg".
    return pictures + relative;
}

Kernel::CPtr<QuarnGDI::CLtBitmap> CBitmapCategoryTable::LoadSourceBitmap(int index, int n) const
{
    return SourceBitmap(GetSourcePath(index, n));
}

// Unlike CreateFill, this needs the source picture to be readable at the path the thumbnail leads
// to, and returns null otherwise.
CFillSharedBitmap* CBitmapCategoryTable::CreateFillFromSource(int index, int n) const
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> picture = LoadSourceBitmap(index, n);
    CSharedBitmap* shared = picture ? CBitmapTableVn::Instance().AddPicture(picture.Get()) : nullptr;
    return shared ? new CFillSharedBitmap(shared) : nullptr;
}

CTransparencySharedBitmap* CBitmapCategoryTable::CreateTransparencyFromSource(int index, int n) const
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> picture = LoadSourceBitmap(index, n);
    CSharedBitmap* shared = picture ? CBitmapTableVn::Instance().AddPicture(picture.Get()) : nullptr;
    return shared ? new CTransparencySharedBitmap(shared, false) : nullptr;
}

void CBitmapCategoryTable::Rescan(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    Category& category = *m_categories[size_t(index)];
    // ListEntries only appends, so the old names have to go first. Thumbnail numbers obtained
    // before this call may name other files after it.
    category.thumbnails.RemoveAll();
    ListEntries(category.folder, false, category.thumbnails);
    SortStringArray(category.thumbnails);
}

CString CBitmapCategoryTable::ThumbnailNameFor(LPCTSTR sourcePath)
{
    const CString file = FileNameOf(sourcePath ? sourcePath : L"");
    const int dot = file.ReverseFind(L'.');
    const CString title = dot < 0 ? file : file.Left(dot);
    const CString extension = dot < 0 ? CString() : file.Mid(dot + 1);
    // The source extension becomes part of the title, so "oak.jpg" and "oak.bmp" get separate
    // thumbnails, "oak_jpg.thm" and "oak_bmp.thm"; plain "oak" gives "oak_.thm". The source folder
    // plays no part, so pictures of the same name from two folders share one thumbnail name.
    return title + L"_" + extension + L"." + kThumbnailExtension;
}

bool CBitmapCategoryTable::HasThumbnailFor(int index, LPCTSTR sourcePath) const
{
    const Category* category = Get(index);
    if (!category)
        return false;
    // Compares with the names of the last scan, not with the disk, and ignores case as Windows
    // file names do.
    const CString wanted = ThumbnailNameFor(sourcePath);
    for (INT_PTR i = 0; i < category->thumbnails.GetSize(); ++i)
        if (category->thumbnails[i].CompareNoCase(wanted) == 0)
            return true;
    return false;
}

bool CBitmapCategoryTable::EncodeThumbnail(const QuarnGDI::CLtBitmap& bitmap, std::vector<BYTE>& file)
{
    const LONG width = bitmap.Width(), height = bitmap.Height();
    if (width <= 0 || height <= 0)
        return false;
    LONG w, h;
    // Cross-multiplied comparison of the proportions, to fit the picture into the thumbnail box
    // without distortion. Were the box 80 by 80, a 400 x 100 picture would give 8000 < 32000, so w
    // = 80 and h = 100 * 80 / 400 = 20. Smaller pictures are enlarged the same way.
    if (height * ThumbnailWidth < width * ThumbnailHeight) {
        w = ThumbnailWidth;
        // A very flat picture would otherwise round down to no height: 10 * 80 / 4000 is 0 in that
        // same box.
        h = std::max<LONG>(1, height * ThumbnailWidth / width);
    } else {
        h = ThumbnailHeight;
        w = std::max<LONG>(1, width * ThumbnailHeight / height);
    }
    // The resize works on a copy, as the caller's bitmap is const.
    Kernel::CPtr<QuarnGDI::CLtBitmap> small = new QuarnGDI::CLtBitmap(bitmap);
    if (!small->Resize(w, h))
        return false;
    std::vector<DWORD> pixels;
    small->GetARGB(pixels);
    // The row copies below read exactly w * h pixels and would run past a shorter vector.
    if (pixels.size() != size_t(w) * size_t(h))
        return false;
    IMGBITMAPHANDLE image;
    ImgInitBitmapHandle(&image);
    if (ImgCreateBitmap(&image, w, h, 32) != IMG_SUCCESS)
        return false;
    // Copied row by row through ImgGetRow, so nothing is assumed about how the image library lays
    // out or pads its rows.
    for (LONG y = 0; y < h; ++y)
        std::memcpy(ImgGetRow(&image, y), &pixels[size_t(y) * size_t(w)], size_t(w) * 4);
    HGLOBAL memory = nullptr;
    size_t size = 0;
    const bool saved = ImgSaveMemory(&image, &memory, &size, IMG_FILE_BMP, 24, 0) == IMG_SUCCESS;
    // Released before the result is tested, so a failed save does not leave the image behind.
    ImgFreeBitmap(&image);
    if (!saved || memory == nullptr)
        return false;
    const BYTE* bytes = static_cast<const BYTE*>(::GlobalLock(memory));
    file.assign(bytes, bytes + size);
    ::GlobalUnlock(memory);
    ::GlobalFree(memory);
    return true;
}

Kernel::CPtr<QuarnGDI::CLtBitmap> CBitmapCategoryTable::ReadThumbnailImage(LPCTSTR path)
{
    CThumbnailReader reader(path);
    std::string skipped, image;
    // The two paths are read only to move the file position on to the image.
    if (!reader.IsOpen() || !reader.ReadField(skipped) || !reader.ReadField(skipped) || !reader.ReadField(image))
        return nullptr;
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = new QuarnGDI::CLtBitmap;
    if (!bitmap->LoadFromMemory(image.data(), image.size(), 24) || !bitmap->IsValid())
        return nullptr;
    return bitmap;
}

bool CBitmapCategoryTable::AddBitmap(LPCTSTR sourcePath, int index, const QuarnGDI::CLtBitmap& bitmap)
{
    const Category* category = Get(index);
    if (!category || sourcePath == nullptr || *sourcePath == 0)
        return false;
    // The path is written whole or not at all: one that does not fit the
    // field, or has characters the 8-bit code page lacks, is refused.
    std::string absolute, relative;
    // In authoring mode only the relative form is stored, otherwise only the absolute one. For
    // "oak.jpg" added to the category "Wood" the relative form is "\Wood\oak.jpg".
    const bool relativeForm = m_authoring;
    const CString path = relativeForm ? L"\\" + category->name + L"\\" + FileNameOf(sourcePath) : CString(sourcePath);
    if (!ToCodePage(path, relativeForm ? relative : absolute) || (relativeForm ? relative : absolute).size() > MaxPathBytes)
        return false;
    std::vector<BYTE> image;
    if (!EncodeThumbnail(bitmap, image))
        return false;
    std::vector<BYTE> file;
    auto put = [&file](const void* data, size_t size) {
        const BYTE* bytes = static_cast<const BYTE*>(data);
        file.insert(file.end(), bytes, bytes + size);
    };
    // Both fields are written even though one is empty, because readers find them by position.
    // With the 13 bytes of "\Wood\oak.jpg" as relative path, the file starts with 4 bytes of zero
    // length, then 4 + 13, then the image length, and the image begins at offset 25.
    for (const std::string* field : { &absolute, &relative }) {
        const DWORD length = DWORD(field->size());
        put(&length, sizeof(length));
        put(field->data(), field->size());
    }
    const DWORD length = DWORD(image.size());
    put(&length, sizeof(length));
    put(image.data(), image.size());

    // The content is complete in memory by now, so a refused path or a failed encoding never
    // touches the disk. An existing thumbnail of this name is replaced. The category's list shows
    // a new file only after a Rescan.
    const CString thumbnail = category->folder + L"\\" + ThumbnailNameFor(sourcePath);
    HANDLE out = ::CreateFileW(thumbnail, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(out, file.data(), DWORD(file.size()), &written, nullptr) && written == file.size();
    ::CloseHandle(out);
    // A partly written file would be listed as a thumbnail by the next scan.
    if (!ok)
        ::DeleteFileW(thumbnail);
    return ok;
}

bool CBitmapCategoryTable::RemoveThumbnail(int index, int n)
{
    // Taken before the rescan, after which n stands for another file or none.
    const CString path = GetThumbnailPath(index, n);
    if (path.IsEmpty() || !::DeleteFileW(path))
        return false;
    // Comes before the hint, so that a receiver asking the table sees the list without the removed
    // file.
    Rescan(index);
    Notify(index);
    return true;
}

bool CBitmapCategoryTable::IsSafeName(const CString& name)
{
    return QCFileName::IsPlainName(name);
}

bool CBitmapCategoryTable::NewCategory(LPCTSTR name)
{
    const CString wanted(name ? name : L"");
    if (!IsSafeName(wanted))
        return false;
    // Presets are compared too, so a user category cannot take the name of one.
    for (const auto& category : m_categories)
        if (category->name == wanted)
            return false;
    const CString root = UserRoot();
    if (root.IsEmpty())
        return false;
    auto category = std::make_unique<Category>();
    category->name = wanted;
    category->folder = root + L"\\" + wanted;
    ::CreateDirectoryW(category->folder, nullptr);
    // Added at the end, which leaves existing indexes alone; the next Load sorts it among the user
    // categories. The rescan matters when the folder was already there, since its thumbnails then
    // appear at once.
    m_categories.push_back(std::move(category));
    Rescan(GetCount() - 1);
    Notify(-1);
    return true;
}

bool CBitmapCategoryTable::DeleteCategory(int index)
{
    const Category* category = Get(index);
    // The installation's categories are never deleted, nor the only one.
    if (!category || category->preset || (index == 0 && GetCount() == 1) || !IsSafeName(category->name))
        return false;
    // Checked before anything changes, so a missing root leaves the list and the current choices
    // untouched.
    const CString root = UserRoot();
    if (root.IsEmpty())
        return false;
    if (m_currentFill == index)
        m_currentFill = 0;
    if (m_currentTransparency == index)
        m_currentTransparency = 0;
    // Moved out before the erase, since the folder name is still needed below. Categories after it
    // move down by one index.
    std::unique_ptr<Category> removed = std::move(m_categories[size_t(index)]);
    m_categories.erase(m_categories.begin() + index);
    // Exactly the category's own folder: its thumbnails, then the folder.
    const CString folder = root + L"\\" + removed->name;
    // Listed afresh from disk, so thumbnails added since the last scan go as well. Other files are
    // left alone and keep the folder, because RemoveDirectoryW takes only an empty one.
    CStringArray thumbnails;
    ListEntries(folder, false, thumbnails);
    for (INT_PTR i = 0; i < thumbnails.GetSize(); ++i)
        ::DeleteFileW(folder + L"\\" + thumbnails[i]);
    ::RemoveDirectoryW(folder);
    Notify(-1);
    return true;
}

// A negative index announces a change to the list of categories, any other a change within that
// category. Without an active document nothing is sent, and the early return comes before the
// command group opens, so opening and closing stay paired.
void CBitmapCategoryTable::Notify(int index) const
{
    CVectrineDoc* pDoc = GetDocumentHost().GetActiveVectrineDoc();
    if (pDoc == nullptr)
        return;
    pDoc->OpenCmdGroup();
    if (index < 0) {
        pDoc->BroadcastHint(DocHint::BitmapCategoryList);
    } else {
        // The hint lives on the stack for this broadcast only, so a receiver must not keep its
        // address.
        CBitmapCatogoryChangeHint hint(index);
        pDoc->BroadcastHint(DocHint::BitmapCategories, &hint);
    }
    pDoc->CloseCmdGroup();
}
