// Captured files: a discarded file of the same kind, folder and prefix is
// written again; records the list made delete their files unless kept; a
// copy never deletes; path names of any length are kept whole.
#include "export/capture/CapturedMedia.h"

#include <Common/FileName.h>
#include <TestSupport/Files.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>
#include <vnpath.h>

#include <filesystem>
#include <string>

using namespace QuarnAV;

namespace CapturedMediaTests {

// Supplies the file names that the list asks its host for: the prefix followed by a running
// number, in the list's folder.
class NumberedList : public CCapturedMediaList
{
protected:
    HRESULT MakeFileName(LPCWSTR extension, CString& pathName) override
    {
        CString name;
        // The number goes up before it is used, so the names run Capture1, Capture2 and so on, one
        // counter serving every extension.
        name.Format(L"%ls%d", GetPrefix().GetString(), ++m_next);
        pathName = QCFileName::Join(GetPath(), name, extension);
        return pathName.IsEmpty() ? E_FAIL : S_OK;
    }

private:
    int m_next { 0 };
};

TEST(CapturedMedia, DiscardedFilesAreReusedAndDeletedOnlyByTheirOwnRecords)
{
    TestSupport::TempFolder folder;
    const CString windowsFolder(VnFromNativePath(folder.Root().string()).c_str());
    std::filesystem::path kept, copied;
    {
        NumberedList list;
        ASSERT_EQ(list.SetPath(windowsFolder + L"\\"), S_OK);
        EXPECT_EQ(list.SetPrefix(L""), E_INVALIDARG);
        ASSERT_EQ(list.SetPrefix(L"Capture"), S_OK);
        CCapturedMedia* avi = nullptr;
        ASSERT_EQ(list.GetCapturedMedia(L"avi", &avi), S_OK);
        CCapturedMedia* again = nullptr;
        ASSERT_EQ(list.GetCapturedMedia(L"avi", &again), S_OK);
        EXPECT_EQ(again, avi);  // not kept yet: written over
        CCapturedMedia* wav = nullptr;
        ASSERT_EQ(list.GetCapturedMedia(L"wav", &wav), S_OK);
        EXPECT_NE(wav, avi);
        // Once a record is marked as kept its file may not be written over, so the next request
        // for an avi has to make a new record.
        avi->SetDelete(false);
        CCapturedMedia* next = nullptr;
        ASSERT_EQ(list.GetCapturedMedia(L"avi", &next), S_OK);
        EXPECT_NE(next, avi);
        EXPECT_EQ(list.GetCount(), 3);
        // The path is looked up in upper case, so the search must ignore case; the head position
        // shows that the first record made stays in front.
        EXPECT_EQ(list.Find(avi->GetPathName().MakeUpper()), list.GetHeadPosition());

        for (CCapturedMedia* record : { avi, wav, next })
            TestSupport::WriteFileBytes(VnToNativePath(record->GetPathName().GetString()), "frames");
        // The paths are taken out now because the records go with the list at the end of this
        // block.
        kept = VnToNativePath(avi->GetPathName().GetString());
        copied = VnToNativePath(wav->GetPathName().GetString());
        {
            // The copy reports the same delete flag as its source, yet its end must leave the file
            // alone.
            CCapturedMedia copy(*wav);
            EXPECT_TRUE(copy.IsDelete());
        }
        EXPECT_TRUE(std::filesystem::exists(copied)) << "a copy deletes nothing";
        CString name;
        wav->GetFileName(name);
        // The second avi request reused its record without asking for a name, so the wav got
        // number 2 and not 3.
        EXPECT_EQ(name, CString(L"Capture2.wav"));
    }
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_FALSE(std::filesystem::exists(copied));

    CCapturedMedia record;
    // 3 + 300 + 1 + 200 + 4 makes 508 characters, well past MAX_PATH (260).
    const std::wstring longName = std::wstring(L"C:\\") + std::wstring(300, L'x') + L"\\" + std::wstring(200, L'y') + L".avi";
    ASSERT_EQ(record.SetPathName(L"p", longName.c_str()), S_OK);
    EXPECT_EQ(record.GetPathName(), CString(longName.c_str()));
    CString path;
    record.GetPath(path);
    // The folder is the 3 characters of the root plus 300, without the backslash that follows it.
    EXPECT_EQ(path.GetLength(), 303);
    EXPECT_EQ(record.SetPathName(nullptr, L"a.avi"), E_INVALIDARG);
    EXPECT_EQ(record.SetPathName(L"p", L""), E_INVALIDARG);
}

// A host that names its files from whatever it is given, as a careless one
// might: the list itself keeps every capture file in its folder.
class CarelessList : public CCapturedMediaList
{
public:
    CString name;

protected:
    HRESULT MakeFileName(LPCWSTR extension, CString& pathName) override
    {
        // Plain joining lets separators in the name or extension through, and the result is S_OK
        // regardless, so a refusal can only come from the list.
        pathName = GetPath() + L"\\" + name + L"." + extension;
        return S_OK;
    }
};

TEST(CapturedMedia, PrefixesAndFileNamesNeverLeaveTheCaptureFolder)
{
    struct Case { const wchar_t* prefix; bool valid; };
    // Single dots and spaces pass; two dots in a row are refused even inside a name, as are
    // separators, colons, control characters and wildcards.
    for (const Case& c : { Case { L"Capture", true }, Case { L"take 1.", true }, Case { L"../x", false },
                           Case { L"..", false }, Case { L"a..b", false }, Case { L"a/b", false },
                           Case { L"a\\b", false }, Case { L"C:x", false }, Case { L"a\tb", false },
                           Case { L"a\nb", false }, Case { L"a\x7F", false }, Case { L"a*", false } }) {
        NumberedList list;
        ASSERT_EQ(list.SetPrefix(L"Capture"), S_OK);
        EXPECT_EQ(CCapturedMediaList::IsValidPrefix(c.prefix), c.valid) << CString(c.prefix).GetString();
        EXPECT_EQ(list.SetPrefix(c.prefix), c.valid ? S_OK : E_INVALIDARG);
        // A refused prefix leaves the earlier one in place.
        EXPECT_EQ(list.GetPrefix(), CString(c.valid ? c.prefix : L"Capture"));
    }

    CarelessList list;
    list.SetPath(L"C:\\Captures");
    list.SetPrefix(L"Capture");
    struct Name { const wchar_t* name; HRESULT result; };
    // The name ".." is accepted because the extension's dot joins it: "C:\Captures\...avi" is a
    // plain file name inside the folder.
    for (const Name& n : { Name { L"Capture1", S_OK }, Name { L"..\\Capture2", E_ACCESSDENIED },
                           Name { L"sub/Capture3", E_ACCESSDENIED }, Name { L"..", S_OK } }) {
        list.name = n.name;
        CCapturedMedia* media = nullptr;
        EXPECT_EQ(list.GetCapturedMedia(L"avi", &media), n.result) << CString(n.name).GetString();
        // Without this the record would be handed out again for the next avi, and the next name
        // would not be tried.
        if (SUCCEEDED(n.result))
            media->SetDelete(false);
        else
            EXPECT_EQ(media, nullptr);
    }
    list.name = L"x";
    CCapturedMedia* outside = nullptr;
    // The extension can climb out as well: the joined path ends in "x...\..\avi".
    EXPECT_EQ(list.GetCapturedMedia(L"..\\..\\avi", &outside), E_ACCESSDENIED);
    // Only Capture1 and ".." were added; refused names leave no record behind.
    EXPECT_EQ(list.GetCount(), 2);
}

} // namespace CapturedMediaTests
