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

class NumberedList : public CCapturedMediaList
{
protected:
    HRESULT MakeFileName(LPCWSTR extension, CString& pathName) override
    {
        CString name;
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
        avi->SetDelete(false);
        CCapturedMedia* next = nullptr;
        ASSERT_EQ(list.GetCapturedMedia(L"avi", &next), S_OK);
        EXPECT_NE(next, avi);
        EXPECT_EQ(list.GetCount(), 3);
        EXPECT_EQ(list.Find(avi->GetPathName().MakeUpper()), list.GetHeadPosition());

        for (CCapturedMedia* record : { avi, wav, next })
            TestSupport::WriteFileBytes(VnToNativePath(record->GetPathName().GetString()), "frames");
        kept = VnToNativePath(avi->GetPathName().GetString());
        copied = VnToNativePath(wav->GetPathName().GetString());
        {
            CCapturedMedia copy(*wav);
            EXPECT_TRUE(copy.IsDelete());
        }
        EXPECT_TRUE(std::filesystem::exists(copied)) << "a copy deletes nothing";
        CString name;
        wav->GetFileName(name);
        EXPECT_EQ(name, CString(L"Capture2.wav"));
    }
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_FALSE(std::filesystem::exists(copied));

    CCapturedMedia record;
    const std::wstring longName = std::wstring(L"C:\\") + std::wstring(300, L'x') + L"\\" + std::wstring(200, L'y') + L".avi";
    ASSERT_EQ(record.SetPathName(L"p", longName.c_str()), S_OK);
    EXPECT_EQ(record.GetPathName(), CString(longName.c_str()));
    CString path;
    record.GetPath(path);
    EXPECT_EQ(path.GetLength(), 303);
    EXPECT_EQ(record.SetPathName(nullptr, L"a.avi"), E_INVALIDARG);
    EXPECT_EQ(record.SetPathName(L"p", L""), E_INVALIDARG);
}

} // namespace CapturedMediaTests
