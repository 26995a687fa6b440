// Windows paths to native ones and back.
#include <vnpath.h>
#include <vntext.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>

TEST(PathMapping, WindowsPathsBecomeNativeOnes)
{
    struct Case {
        const wchar_t *windows;
        // Bytes, normally UTF-8. The lone surrogate U+DCFF stands for the raw byte FF, which lets
        // names that are not UTF-8 be expressed. The literals are split after "\xBC" because a hex
        // escape would otherwise swallow the "c" of "cher".
        const char *native;
    };
    const Case cases[] = {
        { L"C:\\Program Files\\Quarn\\a.txt", "/Program Files/Quarn/a.txt" },
        { L"c:/tmp/x", "/tmp/x" },
        { L"D:\\data", "/data" },
        { L"\\tmp\\x", "/tmp/x" },
        { L"C:\\", "/" },
        { L"C:", "." },
        { L"C:name.txt", "name.txt" },
        { L"relative\\file.txt", "relative/file.txt" },
        { L"C:\\a\\..\\b\\.\\c", "/b/c" },
        { L"C:\\..\\x", "/x" },
        { L"..\\up\\..\\..\\two", "../../two" },
        { L"C:\\a\\\\b\\", "/a/b" },
        { L"\\\\?\\C:\\long\\path", "/long/path" },
        { L"C:\\B\u00FCcher\\\u20AC.txt", "/B\xC3\xBC" "cher/\xE2\x82\xAC.txt" },
        { L"C:\\raw\xDCFF.bin", "/raw\xFF.bin" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(VnToNativePath(c.windows, false), c.native) << c.native;
}

TEST(PathMapping, NetworkAndDevicePathsAreRefused)
{
    struct Case {
        const wchar_t *windows;
        DWORD error;
    };
    const Case cases[] = {
        { L"\\\\server\\share\\file", ERROR_BAD_NETPATH },
        { L"//server/share", ERROR_BAD_NETPATH },
        { L"\\\\?\\UNC\\server\\share", ERROR_BAD_NETPATH },
        { L"\\\\.\\COM1", ERROR_BAD_PATHNAME },
        { L"", ERROR_PATH_NOT_FOUND },
    };
    for (const Case &c : cases) {
        SetLastError(0);
        // An empty result is the sign of failure, so the reason can be read only from the last
        // error.
        EXPECT_EQ(VnToNativePath(c.windows), "");
        EXPECT_EQ(GetLastError(), c.error);
    }
    SetLastError(0);
    // A null pointer is a bad argument, unlike the empty string above, which is a path that is not
    // found.
    EXPECT_EQ(VnToNativePath(static_cast<const wchar_t *>(nullptr)), "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(PathMapping, NativePathsComeBackInWindowsForm)
{
    // An absolute path is given drive C, while a relative one only has its slashes turned.
    EXPECT_EQ(VnFromNativePath("/home/user/a.txt"), L"C:\\home\\user\\a.txt");
    EXPECT_EQ(VnFromNativePath("/"), L"C:\\");
    EXPECT_EQ(VnFromNativePath("rel/x"), L"rel\\x");
    EXPECT_EQ(VnFromNativePath("/B\xC3\xBC" "cher"), L"C:\\B\u00FCcher");
    // A name that is not UTF-8 survives the round trip unchanged.
    std::string odd = "/tmp/odd\xFF\xC3name";
    EXPECT_EQ(VnToNativePath(VnFromNativePath(odd), false), odd);
}

TEST(PathMapping, PathsShowInTheFormTheUserTyped)
{
    const std::pair<const wchar_t *, const wchar_t *> cases[] = {
        { L"C:\\tmp\\x\\doc.vnd", L"/tmp/x/doc.vnd" },
        { L"c:/tmp/x/../doc.vnd", L"/tmp/doc.vnd" },
        { L"/home/me/B\u00FCcher.vnd", L"/home/me/B\u00FCcher.vnd" },
        { L"rel\\a.vnd", L"rel/a.vnd" },
        // No native form: shown as it is.
        { L"\\\\server\\share\\a.vnd", L"\\\\server\\share\\a.vnd" },
    };
    // The path is converted to UTF-8 so that a failure message can print it.
    for (const auto &[path, shown] : cases)
        EXPECT_EQ(VnDisplayPath(path), shown) << VnWideToUtf8(path);
}

TEST(PathMapping, ErrnoValuesBecomeWin32Errors)
{
    struct Case {
        int err;
        DWORD error;
    };
    const Case cases[] = {
        { ENOENT, ERROR_FILE_NOT_FOUND }, { ENOTDIR, ERROR_PATH_NOT_FOUND }, { EACCES, ERROR_ACCESS_DENIED },
        { EPERM, ERROR_ACCESS_DENIED },   { ENOSPC, ERROR_DISK_FULL },       { EEXIST, ERROR_ALREADY_EXISTS },
        { ENOTEMPTY, ERROR_DIR_NOT_EMPTY }, { EMFILE, ERROR_TOO_MANY_OPEN_FILES },
        { ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE }, { EXDEV, ERROR_NOT_SAME_DEVICE },
    };
    for (const Case &c : cases)
        EXPECT_EQ(VnErrorFromErrno(c.err), c.error) << c.err;
    // ENOENT alone does not say what is missing, so the path decides: here the parent folder does
    // not exist either, while below /tmp does and only the file is missing.
    VnSetLastErrorFromErrno(ENOENT, "/surely/not/here/file");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    VnSetLastErrorFromErrno(ENOENT, "/tmp/surely-not-here");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

#include <vndrives.h>

TEST(PathMapping, ACDRomLetterNamesWhereItsDiscIsRead)
{
    // Drive mappings outlast this call, so both letters are taken away again at the end of the
    // test.
    VnMapDrive(L'R', "/tmp/disc.cue", DRIVE_CDROM);
    VnMapDrive(L'S', "/tmp/folder/", DRIVE_REMOVABLE);
    // The letter is matched without regard to case.
    EXPECT_EQ(VnDriveDisc(L'r'), "/tmp/disc.cue");
    EXPECT_EQ(GetDriveTypeW(L"R:\\"), UINT(DRIVE_CDROM));
    // Bit 0 is drive A, so R is bit 17.
    EXPECT_TRUE(GetLogicalDrives() & (1u << (L'R' - L'A')));
    EXPECT_EQ(VnDriveDisc(L'S'), "") << "not a CD-ROM drive";
    EXPECT_EQ(VnDriveDisc(L'C'), "");
    EXPECT_EQ(VnDriveDisc(L'?'), "");
    // Mapping a letter to an empty path removes the drive, even though the type is still given as
    // CD-ROM.
    VnMapDrive(L'R', std::string(), DRIVE_CDROM);
    VnMapDrive(L'S', std::string(), 0);
    EXPECT_EQ(VnDriveDisc(L'R'), "");
    EXPECT_FALSE(GetLogicalDrives() & (1u << (L'R' - L'A')));
}
