// The MPEG filters' registration: nothing is started while every filter can
// be created; a missing one runs the folder's registration tool by its full
// path with the filter file's, and counts as failed while still missing.
#include "ExportTestSupport.h"
#include "export/dx/RegisterFilters.h"

#include <TestSupport/Files.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>
#include <objbase.h>
#include <strmif.h>
#include <vnpath.h>

#include <filesystem>
#include <vector>

namespace RegisterFiltersTests {

// Hands out any interface of a do-nothing object: enough to be "created".
class AnyFilterFactory : public IClassFactory
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IClassFactory))
            return E_NOINTERFACE;
        *object = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** object) override
    {
        // The registration only creates the filter and lets it go.
        *object = this;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

TEST(RegisterFilters, StartsNothingWhileEveryFilterExists)
{
    exporttest::EnsureCom();
    TestSupport::TempFolder folder;
    const std::string marker = folder.Native("started");
    TestSupport::WriteFileBytes(folder.Native("regsvr32.exe"), "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + marker + "'\n");
    std::filesystem::permissions(folder.Native("regsvr32.exe"), std::filesystem::perms::owner_all);
    const std::wstring windowsFolder = VnFromNativePath(folder.Root().string());

    const GUID base = { 0x2BE4D120, 0x6F2E, 0x4B3A, { 0xB0, 0xBD, 0xE8, 0x80, 0x91, 0x72, 0x38, 0xDC } };
    AnyFilterFactory factory;
    std::vector<DWORD> registrations;
    for (DWORD offset : { 0x00, 0x20, 0x10, 0x40, 0x50, 0x30, 0x60 }) {
        GUID clsid = base;
        clsid.Data1 += offset;
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(clsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
        registrations.push_back(cookie);
    }
    EXPECT_TRUE(QuarnAV::RegisterFilters(windowsFolder.c_str()));
    EXPECT_FALSE(std::filesystem::exists(marker));

    // The audio encoder (which the media layer does not make itself) goes
    // missing: the tool runs on its file, which registers nothing here, so
    // the answer is false.
    CoRevokeClassObject(registrations[4]);
    registrations.erase(registrations.begin() + 4);
    EXPECT_FALSE(QuarnAV::RegisterFilters(windowsFolder.c_str()));
    const std::string arguments = TestSupport::ReadFileBytes(marker);
    EXPECT_EQ(arguments.rfind("/s ", 0), 0u) << arguments;
    EXPECT_NE(arguments.find("mceampeg.ax"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find(":\\"), std::string::npos) << "the file by its full path: " << arguments;

    // No tool in the folder: the start fails and so does the row.
    std::filesystem::remove(folder.Native("regsvr32.exe"));
    EXPECT_FALSE(QuarnAV::RegisterFilters(windowsFolder.c_str()));
    for (DWORD cookie : registrations)
        CoRevokeClassObject(cookie);
}

} // namespace RegisterFiltersTests
