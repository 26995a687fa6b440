// Global, local and heap memory, and file mappings.
#include <windows.h>

#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// Follows one handle through nested locks, growth and release; the pointer is good just while the
// block is locked.
TEST(GlobalMemory, AMovableBlockIsReachedThroughItsLock)
{
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, nullptr);
    auto *p = static_cast<unsigned char *>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    // The handle of a movable block is a separate value, which lets the memory move while the
    // handle stays.
    EXPECT_NE(static_cast<void *>(p), h);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p[i], 0) << "zero-initialised";
    // A second lock returns the same address and raises the count to 2, so two unlocks are needed.
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(GlobalSize(h), 16u);
    // Seven letters and the terminator make 8 bytes.
    std::memcpy(p, "movable", 8);

    EXPECT_TRUE(GlobalUnlock(h));  // still locked once
    // The unlock that brings the count to 0 returns false although nothing failed. Just the last
    // error tells it from a real failure, so it starts at another value to show that the call sets
    // NO_ERROR.
    SetLastError(5);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));

    // Growing keeps the handle and the contents and zeroes the new part.
    ASSERT_EQ(GlobalReAlloc(h, 100000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 100000u);
    // Growing may have moved the memory, so the old pointer is dropped and a new one taken by
    // locking again.
    p = static_cast<unsigned char *>(GlobalLock(h));
    EXPECT_STREQ(reinterpret_cast<char *>(p), "movable");
    EXPECT_EQ(p[99999], 0);
    EXPECT_EQ(GlobalHandle(p), h);
    GlobalUnlock(h);

    EXPECT_EQ(GlobalFree(h), nullptr);
    SetLastError(0);
    // GlobalFree returns null on success and the handle itself on failure. A handle already freed
    // must be recognised as invalid here and in the calls below.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalFlags(h), static_cast<UINT>(GMEM_INVALID_HANDLE));
}

TEST(GlobalMemory, AFixedBlocksHandleIsItsAddress)
{
    HGLOBAL h = GlobalAlloc(GPTR, 8);
    ASSERT_NE(h, nullptr);
    // Locking a fixed block gives back its own address and does not count, so the flags stay 0
    // even after this lock.
    EXPECT_EQ(GlobalLock(h), h);
    EXPECT_EQ(GlobalHandle(h), h);
    EXPECT_EQ(GlobalFlags(h), 0u);
    std::memcpy(h, "fixed", 6);
    // Moving is allowed only when asked for.
    HGLOBAL moved = GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE);
    // The block may have a new address now, so h is not used from here on.
    ASSERT_NE(moved, nullptr);
    EXPECT_STREQ(static_cast<char *>(moved), "fixed");
    EXPECT_EQ(GlobalSize(moved), static_cast<SIZE_T>(1 << 20));
    // GMEM_MODIFY turns it into a movable block with a handle of its own.
    HGLOBAL movable = GlobalReAlloc(moved, 0, GMEM_MODIFY | GMEM_MOVEABLE);
    ASSERT_NE(movable, nullptr);
    EXPECT_NE(movable, moved);
    // GMEM_MODIFY changes attributes and ignores the size of 0, so the text must still be there.
    EXPECT_STREQ(static_cast<char *>(GlobalLock(movable)), "fixed");
    GlobalUnlock(movable);
    EXPECT_EQ(GlobalFree(movable), nullptr);
}

TEST(GlobalMemory, ADiscardedBlockKeepsItsHandle)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 32);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDABLE);
    // Discarding gives up the memory but not the handle. The block must not be locked at this
    // point.
    ASSERT_EQ(GlobalDiscard(h), h);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    EXPECT_EQ(GlobalSize(h), 0u);
    SetLastError(0);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISCARDED));
    // Reallocating gives the discarded block memory again under the same handle; the old contents
    // are gone.
    ASSERT_EQ(GlobalReAlloc(h, 64, GMEM_MOVEABLE), h);
    EXPECT_NE(GlobalLock(h), nullptr);
    GlobalUnlock(h);
    GlobalFree(h);

    // A movable block of size 0 is not an error: it gets a handle and starts out discarded.
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(GlobalFlags(empty) & GMEM_DISCARDED);
    GlobalFree(empty);
}

TEST(LocalAndHeapMemory, WorkLikeGlobalMemory)
{
    HLOCAL local = LocalAlloc(LPTR, 4);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(*static_cast<int *>(local), 0);
    EXPECT_EQ(LocalSize(local), 4u);
    EXPECT_EQ(LocalFree(local), nullptr);

    HANDLE heap = GetProcessHeap();
    auto *block = static_cast<char *>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 10));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[9], 0);
    EXPECT_EQ(HeapSize(heap, 0, block), 10u);
    std::strcpy(block, "heap");
    // The old contents are carried over and HEAP_ZERO_MEMORY clears the added part, hence the
    // check of the last byte. The block may move, so the result replaces the pointer.
    block = static_cast<char *>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, block, 5000));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "heap");
    EXPECT_EQ(block[4999], 0);
    EXPECT_TRUE(HeapFree(heap, 0, block));

    HANDLE own = HeapCreate(0, 0, 0);
    // The pointers are dropped on purpose; destroying the heap below is what frees these blocks.
    for (int i = 0; i < 10; ++i)
        HeapAlloc(own, 0, 100);
    void *kept = HeapAlloc(own, 0, 1);
    EXPECT_FALSE(HeapFree(heap, 0, kept)) << "a block belongs to its own heap";
    EXPECT_TRUE(HeapDestroy(own));  // frees them all
    EXPECT_FALSE(HeapDestroy(own));
}

TEST(VirtualMemory, ReservesCommitsAndReleases)
{
    auto *region = static_cast<char *>(VirtualAlloc(nullptr, 1 << 20, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(region, nullptr);
    // Reserving takes just addresses. One page inside the region is committed here, and the write
    // that follows needs it.
    ASSERT_EQ(VirtualAlloc(region + 4096, 4096, MEM_COMMIT, PAGE_READWRITE), region + 4096);
    region[4096] = 1;
    EXPECT_TRUE(VirtualFree(region + 4096, 4096, MEM_DECOMMIT));
    // A release needs the address that the reservation returned and a size of 0, so the middle of
    // the region is refused and its start accepted.
    EXPECT_FALSE(VirtualFree(region + 4096, 0, MEM_RELEASE));
    EXPECT_TRUE(VirtualFree(region, 0, MEM_RELEASE));
    // Memory is given out in whole pages, so a request for 100 bytes has a byte 99 that can be
    // written.
    auto *both = static_cast<char *>(VirtualAlloc(nullptr, 100, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(both, nullptr);
    both[99] = 1;
    EXPECT_TRUE(VirtualFree(both, 0, MEM_RELEASE));
}

TEST(VirtualMemory, LargePagesStartOnALargePageAndTakeOnlyWholeOnes)
{
    const SIZE_T large = GetLargePageMinimum();
    ASSERT_GE(large, SIZE_T(4096));
    auto *region = static_cast<char *>(
        VirtualAlloc(nullptr, 2 * large, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % large, 0u);
    EXPECT_EQ(region[0], 0);
    EXPECT_EQ(region[2 * large - 1], 0);
    region[0] = 1;
    region[2 * large - 1] = 2;
    EXPECT_FALSE(VirtualFree(region + large, 0, MEM_RELEASE));
    EXPECT_TRUE(VirtualFree(region, 0, MEM_RELEASE));
    // Only whole large pages, reserved and committed at once, wherever the
    // system puts them.
    const struct {
        LPVOID address;
        SIZE_T size;
        DWORD type;
    } refused[] = {
        { nullptr, large + 4096, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES },
        { nullptr, large, MEM_RESERVE | MEM_LARGE_PAGES },
        { reinterpret_cast<LPVOID>(large * 64), large, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES },
    };
    for (const auto &r : refused) {
        SetLastError(0);
        EXPECT_EQ(VirtualAlloc(r.address, r.size, r.type, PAGE_READWRITE), nullptr) << r.size << ' ' << r.type;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
}

class FileMappings : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = m_temp.Root().string();
        // Puts the drive C: in front of the native path, whose forward slashes are left as they
        // are. Widening byte by byte is right for an ASCII path.
        m_path = L"C:" + std::wstring(m_folder.begin(), m_folder.end()) + L"\\data.bin";
    }
    // Both reading and writing are shared, so handles to the data file do not get in each other's
    // way. By default the file is made if it is missing.
    HANDLE OpenData(DWORD access, DWORD disposition = OPEN_ALWAYS)
    {
        return CreateFileW(m_path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition, 0,
                           nullptr);
    }
    TestSupport::TempFolder m_temp;
    std::string m_folder;
    std::wstring m_path;
};

TEST(Mappings, TwoHandlesToOneMappingShareTheirViews)
{
    // INVALID_HANDLE_VALUE asks for a mapping without a file of the caller's, so a size has to be
    // given.
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 200000, nullptr);
    ASSERT_NE(mapping, nullptr);
    HANDLE second = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), mapping, GetCurrentProcess(), &second, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    auto *a = static_cast<char *>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    // The offset has to be a multiple of the 65536-byte allocation granularity. The 4 bytes hold
    // "abc" and its terminator, and b[0] is the same memory as a[65536].
    auto *b = static_cast<char *>(MapViewOfFile(second, FILE_MAP_READ, 0, 65536, 4));
    ASSERT_TRUE(a && b);
    std::strcpy(a + 65536, "abc");
    EXPECT_STREQ(b, "abc");
    // A view outlives the handles it came from.
    CloseHandle(mapping);
    CloseHandle(second);
    a[65537] = 'X';
    EXPECT_EQ(b[1], 'X');
    EXPECT_TRUE(UnmapViewOfFile(a));
    EXPECT_TRUE(UnmapViewOfFile(b));
    SetLastError(0);
    EXPECT_FALSE(UnmapViewOfFile(b));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
}

TEST(Mappings, ANamedMappingIsFoundByItsName)
{
    // The process id keeps test runs going on at the same time from finding each other's mapping.
    std::wstring name = L"VnTest.mapping." + std::to_wstring(GetCurrentProcessId());
    HANDLE first = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    ASSERT_NE(first, nullptr);
    // Creating returns a handle whether the mapping is new or found, and the last error is what
    // tells the two apart.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8192, name.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HANDLE opened = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_TRUE(second && opened);
    auto *w = static_cast<char *>(MapViewOfFile(first, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    auto *r = static_cast<char *>(MapViewOfFile(opened, FILE_MAP_READ, 0, 0, 0));
    std::strcpy(w, "shared");
    EXPECT_STREQ(r, "shared");
    // The second create got the first mapping, with the first size.
    EXPECT_EQ(MapViewOfFile(second, FILE_MAP_READ, 0, 0, 8192), nullptr);
    // A view keeps its mapping alive, so both views go as well as the three handles before the
    // name can be expected to vanish.
    UnmapViewOfFile(w);
    UnmapViewOfFile(r);
    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(opened);
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
}

TEST_F(FileMappings, AViewWritesThroughToTheFile)
{
    HANDLE file = OpenData(GENERIC_READ | GENERIC_WRITE);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written;
    WriteFile(file, "0123456789", 10, &written, nullptr);
    // A size of 0 takes the current size of the file, so the ten bytes have to be written first.
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    auto *view = static_cast<char *>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(view, 10), "0123456789");
    view[3] = 'x';
    EXPECT_TRUE(FlushViewOfFile(view + 3, 1));
    char buffer[10];
    DWORD read = 0;
    // The write left the file position at 10, so it must go back to the start for the read to find
    // anything.
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    ReadFile(file, buffer, 10, &read, nullptr);
    EXPECT_EQ(std::string(buffer, read), "012x456789");

    // The mapped part of the file cannot be cut off beneath the view.
    SetFilePointer(file, 4, nullptr, FILE_BEGIN);
    SetLastError(0);
    EXPECT_FALSE(SetEndOfFile(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
    UnmapViewOfFile(view);
    // The mapping handle is still open; it was the view that held the file at its size.
    EXPECT_TRUE(SetEndOfFile(file));
    CloseHandle(mapping);
    CloseHandle(file);
}

TEST_F(FileMappings, AMappingLargerThanItsFileGrowsTheFile)
{
    HANDLE file = OpenData(GENERIC_READ | GENERIC_WRITE);
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 70000, nullptr);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(GetFileSize(file, nullptr), 70000u);
    // A length of 0 maps from the offset to the end, 70000 - 65536 = 4464 bytes, so the last valid
    // index is 4463.
    auto *tail = static_cast<char *>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 65536, 0));
    ASSERT_NE(tail, nullptr);
    tail[70000 - 65536 - 1] = 'z';
    UnmapViewOfFile(tail);
    CloseHandle(mapping);
    CloseHandle(file);
}

TEST_F(FileMappings, RefusesWhatTheFileOrTheMappingDoesNotAllow)
{
    HANDLE file = OpenData(GENERIC_READ | GENERIC_WRITE);
    SetLastError(0);
    // The size of 0 means that of the file, which is empty, so there would be nothing to map.
    EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID)) << "an empty file";
    DWORD written;
    WriteFile(file, "data", 4, &written, nullptr);
    CloseHandle(file);

    HANDLE readOnly = OpenData(GENERIC_READ, OPEN_EXISTING);
    EXPECT_EQ(CreateFileMappingW(readOnly, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HANDLE mapping = CreateFileMappingW(readOnly, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // 4096 is no multiple of the granularity. It also lies past the end of this 4-byte file, so
    // the alignment has to be checked first for this error to come out.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 4096, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MAPPED_ALIGNMENT));
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 5), nullptr) << "past the end";
    // A copy-on-write view changes only itself.
    HANDLE copyMapping = CreateFileMappingW(readOnly, nullptr, PAGE_WRITECOPY, 0, 0, nullptr);
    // Read access to the file is enough, because what is written through a copy-on-write view does
    // not reach the file.
    auto *copy = static_cast<char *>(MapViewOfFile(copyMapping, FILE_MAP_COPY, 0, 0, 0));
    auto *plain = static_cast<char *>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_TRUE(copy && plain);
    copy[0] = 'D';
    EXPECT_EQ(plain[0], 'd');
    UnmapViewOfFile(copy);
    UnmapViewOfFile(plain);
    CloseHandle(copyMapping);
    CloseHandle(mapping);
    CloseHandle(readOnly);
}
