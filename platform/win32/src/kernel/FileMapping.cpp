// File mappings over mmap, and whole-page virtual memory.
#include "files/FileObject.h"
#include "Sync.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vn::files {
namespace {

// Implements Win32 file mappings and their views on mmap, and VirtualAlloc regions on private
// anonymous memory. A mapping handle leads to a Mapping, whose descriptor comes from a duplicated
// file, a memfd or a SharedSegment; MapViewOfFileEx maps a part of it and records the view by its
// address. The recorded view holds a reference to its Mapping, so closing the mapping handle
// leaves the view usable. UnmapViewOfFile, FlushViewOfFile and IsMapped work from that table,
// while VirtualAlloc and VirtualFree keep their regions in a second one. One mutex guards both
// tables.
constexpr uint64_t kGranularity = 65536;

// Held by shared_ptr from the handle side and from each recorded view; the descriptor is closed
// when the last of these lets go.
class Mapping : public vn::kernel::Object {
public:
    Mapping() : Object(vn::kernel::Kind::FileMapping) {}
    ~Mapping() override
    {
        if (m_ownsFd && m_fd >= 0)
            close(m_fd);
    }
    int m_fd = -1;
    // False when m_fd is borrowed from m_segment; the destructor must then leave it open, because
    // the segment still uses it.
    bool m_ownsFd = true;
    off_t m_base = 0;  // where the data starts in m_fd
    // Bytes of data that views may cover, not counting the m_base bytes in front of them.
    uint64_t m_size = 0;
    bool m_writable = false;
    bool m_copyOnWrite = false;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    // m_dev and m_ino mean something only when this is set; otherwise they stay 0.
    bool m_fileBacked = false;
    // Kept as long as the Mapping, since m_fd belongs to it.
    std::unique_ptr<vn::kernel::SharedSegment> m_segment;
};

struct View {
    size_t length;
    // Keeps the Mapping, with its segment and file identity, until the view is unmapped, even if
    // the handle was closed long before.
    std::shared_ptr<Mapping> mapping;
};

struct Views {
    std::mutex lock;
    std::map<uintptr_t, View> byAddress;
    // Start address to length in bytes of the regions made by VirtualAlloc; views of mappings are
    // not in here.
    std::map<uintptr_t, size_t> virtualRegions;
};

// The tables are not destroyed at exit, so calls made from static destructors still find them.
Views &TheViews()
{
    static auto *views = new Views;
    return *views;
}

// The view (or region) of a map whose range holds the address.
template <class Map>
typename Map::iterator Containing(Map &map, uintptr_t address, size_t (*lengthOf)(const typename Map::mapped_type &))
{
    // The ranges do not overlap, so only the last entry starting at or below the address can hold
    // it. With one entry at 0x10000 of length 0x2000, address 0x11000 is inside and 0x12000, the
    // first byte after it, is not.
    auto it = map.upper_bound(address);
    if (it == map.begin())
        return map.end();
    --it;
    return address < it->first + lengthOf(it->second) ? it : map.end();
}

size_t ViewLength(const View &v)
{
    return v.length;
}

size_t RegionLength(const size_t &length)
{
    return length;
}

// Memory without a file: a memfd gives it a descriptor, so several views can share the same pages
// just as they do for a file. New bytes read as zero.
std::shared_ptr<Mapping> AnonymousMapping(uint64_t size)
{
    int fd = memfd_create("vn-mapping", MFD_CLOEXEC);
    // A size beyond the range of off_t turns negative in the cast; ftruncate then fails and the
    // caller sees ERROR_NOT_ENOUGH_MEMORY.
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
        if (fd >= 0)
            close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto mapping = std::make_shared<Mapping>();
    mapping->m_fd = fd;
    mapping->m_size = size;
    return mapping;
}

// Looks at the low byte only, so modifiers above it such as PAGE_GUARD have no effect. An unknown
// protection gives -1, not 0, because PROT_NONE is itself 0; callers test for a negative value.
int ProtectionOf(DWORD protect)
{
    switch (protect & 0xFF) {
    case PAGE_NOACCESS: return PROT_NONE;
    case PAGE_READONLY: return PROT_READ;
    case PAGE_READWRITE:
    // Anonymous private memory has no original to protect, so write-copy is plain read-write here.
    case PAGE_WRITECOPY: return PROT_READ | PROT_WRITE;
    case PAGE_EXECUTE: return PROT_EXEC;
    case PAGE_EXECUTE_READ: return PROT_READ | PROT_EXEC;
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY: return PROT_READ | PROT_WRITE | PROT_EXEC;
    default: return -1;
    }
}

} // namespace

// Tells whether a view of the file is mapped in this process. The file is known by device and
// inode, so another name or a hard link to it matches too. A mapping without a view does not
// count.
bool IsMapped(dev_t dev, ino_t ino)
{
    Views &views = TheViews();
    std::lock_guard guard(views.lock);
    for (auto &[address, view] : views.byAddress) {
        // m_fileBacked is tested first so that the zero device and inode of a memory mapping are
        // not taken for a file.
        if (view.mapping->m_fileBacked && view.mapping->m_dev == dev && view.mapping->m_ino == ino)
            return true;
    }
    return false;
}

} // namespace vn::files

using namespace vn::files;
using vn::kernel::Kind;
using vn::kernel::SharedKind;
using vn::kernel::SharedSegment;

// Checks the request, then takes one of two ways: INVALID_HANDLE_VALUE makes a mapping of memory,
// shared between processes when it has a name, and a file handle makes a mapping of that file.
HANDLE CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh,
                          DWORD dwMaximumSizeLow, LPCWSTR lpName)
{
    // The protection sits in the low byte; the section flags above it are not looked at.
    const DWORD page = flProtect & 0xFF;
    if (page != PAGE_READONLY && page != PAGE_READWRITE && page != PAGE_WRITECOPY && page != PAGE_EXECUTE_READ &&
        page != PAGE_EXECUTE_READWRITE && page != PAGE_EXECUTE_WRITECOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool writable = page == PAGE_READWRITE || page == PAGE_EXECUTE_READWRITE;
    const bool copyOnWrite = page == PAGE_WRITECOPY || page == PAGE_EXECUTE_WRITECOPY;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 0 give 4294967296 bytes.
    uint64_t size = (static_cast<uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;

    if (hFile == INVALID_HANDLE_VALUE) {
        // There is no file to take a size from, so zero cannot mean "as large as the file".
        if (size == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return vn::kernel::NamedObject(lpName, Kind::FileMapping, true,
                                       [&](const std::wstring &key, bool &existed) -> std::shared_ptr<vn::kernel::Object> {
            std::shared_ptr<Mapping> mapping;
            // A name is tried as a shared segment first. Two errors end the call; after another
            // failure the mapping falls back to a memfd of its own.
            if (!key.empty()) {
                DWORD error = 0;
                auto segment = SharedSegment::Open(key, SharedKind::Mapping, true, size, nullptr, existed, error);
                if (segment) {
                    mapping = std::make_shared<Mapping>();
                    mapping->m_fd = segment->fd();
                    mapping->m_ownsFd = false;
                    mapping->m_base = SharedSegment::kHeaderSize;
                    // Taken from the segment and not from the request, because a segment that
                    // existed already keeps its own size.
                    mapping->m_size = segment->header().dataSize;
                    // Must come last: the lines above still read through segment, which is empty
                    // after the move.
                    mapping->m_segment = std::move(segment);
                } else if (error == ERROR_INVALID_HANDLE || error == ERROR_ACCESS_DENIED) {
                    SetLastError(error);
                    return nullptr;
                }
            }
            if (!mapping)
                mapping = AnonymousMapping(size);
            if (mapping) {
                mapping->m_writable = writable;
                mapping->m_copyOnWrite = copyOnWrite;
            }
            return mapping;
        });
    }

    auto file = vn::kernel::ResolveAs<File>(hFile, Kind::File);
    if (!file)
        return nullptr;
    // Reading is needed for each kind of mapping, as views are mapped with PROT_READ; writing only
    // when views may change the file. A write-copy mapping therefore works on a read-only file.
    if (!file->m_canRead || (writable && !file->m_canWrite)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    struct stat st;
    if (fstat(file->m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Zero asks for the file's present size; if the file is empty too, nothing is left to map and
    // the call fails below.
    if (size == 0)
        size = static_cast<uint64_t>(st.st_size);
    if (size == 0) {
        SetLastError(ERROR_FILE_INVALID);
        return nullptr;
    }
    if (size > static_cast<uint64_t>(st.st_size)) {
        // A mapping larger than its file makes the file that large.
        if (!writable || ftruncate(file->m_fd, static_cast<off_t>(size)) != 0) {
            SetLastError(writable ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
            return nullptr;
        }
    }
    // A descriptor of its own lets the mapping go on after the file handle is closed.
    int fd = fcntl(file->m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return nullptr;
    }
    auto mapping = std::make_shared<Mapping>();
    mapping->m_fd = fd;
    mapping->m_size = size;
    mapping->m_writable = writable;
    mapping->m_copyOnWrite = copyOnWrite;
    mapping->m_fileBacked = true;
    // The identity that IsMapped compares.
    mapping->m_dev = st.st_dev;
    mapping->m_ino = st.st_ino;
    // A named mapping of a file is known to this process only.
    return vn::kernel::NamedObject(lpName, Kind::FileMapping, true,
                                   [&](const std::wstring &, bool &) -> std::shared_ptr<vn::kernel::Object> { return mapping; });
}

// Looks for an existing shared segment by name. File-backed mappings made by CreateFileMappingW
// put no segment there.
HANDLE OpenFileMappingW(DWORD, BOOL, LPCWSTR lpName)
{
    return vn::kernel::NamedObject(lpName, Kind::FileMapping, false,
                                   [&](const std::wstring &key, bool &existed) -> std::shared_ptr<vn::kernel::Object> {
        DWORD error = 0;
        auto segment = SharedSegment::Open(key, SharedKind::Mapping, false, 0, nullptr, existed, error);
        if (!segment) {
            SetLastError(error == ERROR_INVALID_HANDLE ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        auto mapping = std::make_shared<Mapping>();
        mapping->m_fd = segment->fd();
        mapping->m_ownsFd = false;
        mapping->m_base = SharedSegment::kHeaderSize;
        // The opener gives no size, so the one stored in the segment's header decides how far
        // views may reach.
        mapping->m_size = segment->header().dataSize;
        mapping->m_writable = true;
        mapping->m_segment = std::move(segment);
        return mapping;
    });
}

// Maps a range of the mapping, at lpBaseAddress if one is given, and records it under the address
// returned. That address is what UnmapViewOfFile needs later.
LPVOID MapViewOfFileEx(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                       SIZE_T dwNumberOfBytesToMap, LPVOID lpBaseAddress)
{
    auto mapping = vn::kernel::ResolveAs<Mapping>(hFileMappingObject, Kind::FileMapping);
    if (!mapping)
        return nullptr;
    uint64_t offset = (static_cast<uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
    // Offsets must be multiples of 65536, which is stricter than mmap's page alignment: 4096 is
    // refused, 131072 is accepted.
    if (offset % kGranularity != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // Compared as a whole value, not as a bit: FILE_MAP_ALL_ACCESS contains the FILE_MAP_COPY bit,
    // and a bit test would make such views private and lose their writes.
    const bool copy = (dwDesiredAccess & ~DWORD(FILE_MAP_EXECUTE)) == FILE_MAP_COPY;
    const bool write = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
    // A copy view never writes back, so a write-copy mapping is enough for it; a write view needs
    // a writable one.
    if ((write && !mapping->m_writable) || (copy && !mapping->m_writable && !mapping->m_copyOnWrite)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    uint64_t length = dwNumberOfBytesToMap;
    // A length of zero becomes the rest of the mapping inside the condition: size 100000 at offset
    // 65536 gives 34464. Testing the offset first keeps the subtraction from going below zero, and
    // comparing with the remainder avoids a sum that could wrap.
    if (offset >= mapping->m_size || (length == 0 && (length = mapping->m_size - offset) == 0) ||
        length > mapping->m_size - offset) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    int prot = PROT_READ | ((write || copy) ? PROT_WRITE : 0);
    if (dwDesiredAccess & FILE_MAP_EXECUTE)
        prot |= PROT_EXEC;
    // A private mapping keeps the caller's writes in its own pages; a shared one passes them to
    // the file or to the other views.
    int flags = copy ? MAP_PRIVATE : MAP_SHARED;
    if (lpBaseAddress)
        flags |= MAP_FIXED_NOREPLACE;
    // m_base skips the segment header. mmap takes page-aligned offsets only, so the header size
    // has to be a multiple of the page size.
    void *view = mmap(lpBaseAddress, static_cast<size_t>(length), prot, flags, mapping->m_fd,
                      mapping->m_base + static_cast<off_t>(offset));
    // Kernels that do not know MAP_FIXED_NOREPLACE take the address as a hint and may map
    // elsewhere; such a view is undone and reported as a failure.
    if (view == MAP_FAILED || (lpBaseAddress && view != lpBaseAddress)) {
        if (view != MAP_FAILED)
            munmap(view, static_cast<size_t>(length));
        SetLastError(lpBaseAddress ? ERROR_INVALID_ADDRESS : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Views &views = TheViews();
    std::lock_guard guard(views.lock);
    views.byAddress[reinterpret_cast<uintptr_t>(view)] = View { static_cast<size_t>(length), mapping };
    return view;
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh, DWORD dwFileOffsetLow,
                     SIZE_T dwNumberOfBytesToMap)
{
    return MapViewOfFileEx(hFileMappingObject, dwDesiredAccess, dwFileOffsetHigh, dwFileOffsetLow,
                           dwNumberOfBytesToMap, nullptr);
}

// Takes the exact start of a view; an address further inside it is not found.
BOOL UnmapViewOfFile(LPCVOID lpBaseAddress)
{
    // Declared before the guard, so it is destroyed after the guard has unlocked.
    std::shared_ptr<Mapping> released;  // may close the mapping after the lock
    Views &views = TheViews();
    std::lock_guard guard(views.lock);
    auto it = views.byAddress.find(reinterpret_cast<uintptr_t>(lpBaseAddress));
    if (it == views.byAddress.end()) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    // Unmapping and erasing stay under one lock. Otherwise another thread could be given the same
    // address and record its view, only to have that entry erased here.
    munmap(const_cast<void *>(lpBaseAddress), it->second.length);
    released = std::move(it->second.mapping);
    views.byAddress.erase(it);
    return TRUE;
}

// Accepts an address anywhere inside a view and returns once the data is written. The lock is held
// meanwhile, so the view cannot be unmapped under msync.
BOOL FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush)
{
    auto address = reinterpret_cast<uintptr_t>(lpBaseAddress);
    Views &views = TheViews();
    std::lock_guard guard(views.lock);
    auto it = Containing(views.byAddress, address, ViewLength);
    if (it == views.byAddress.end()) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t end = it->first + it->second.length;
    // Zero bytes means up to the end of the view, and a longer request is cut off there.
    uintptr_t last = dwNumberOfBytesToFlush ? std::min<uintptr_t>(end, address + dwNumberOfBytesToFlush) : end;
    // msync wants a page-aligned start. With 4096-byte pages, address 0x21234 and 0x100 bytes give
    // start 0x21000 and a length of 0x334.
    uintptr_t start = address & ~(page - 1);
    if (msync(reinterpret_cast<void *>(start), last - start, MS_SYNC) != 0) {
        VnSetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

// Commits pages in an existing region when given an address without MEM_RESERVE; otherwise maps a
// new region and records it. MEM_COMMIT with no address therefore reserves and commits in one
// step.
LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect)
{
    int prot = ProtectionOf(flProtect);
    if (dwSize == 0 || prot < 0 || !(flAllocationType & (MEM_COMMIT | MEM_RESERVE))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    Views &views = TheViews();
    std::lock_guard guard(views.lock);
    if (lpAddress && !(flAllocationType & MEM_RESERVE)) {
        // Committing pages of a region reserved before.
        auto address = reinterpret_cast<uintptr_t>(lpAddress);
        auto it = Containing(views.virtualRegions, address, RegionLength);
        uintptr_t start = address & ~(page - 1);
        // Widened to whole pages: with 4096-byte pages, 2 bytes at 0x10FFF commit 0x10000 to
        // 0x12000, that is two pages.
        uintptr_t end = (address + dwSize + page - 1) & ~(page - 1);
        if (it == views.virtualRegions.end() || end > it->first + it->second) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return nullptr;
        }
        // Only the protection changes, so pages committed before keep their contents.
        if (mprotect(reinterpret_cast<void *>(start), end - start, prot) != 0) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        return reinterpret_cast<LPVOID>(start);
    }
    if (flAllocationType & MEM_LARGE_PAGES) {
        const uintptr_t large = GetLargePageMinimum();
        // Large pages are reserved and committed together, at an address the system picks and in
        // whole large pages. The last test keeps the size plus the spare page from wrapping.
        if (lpAddress || (flAllocationType & (MEM_COMMIT | MEM_RESERVE)) != (MEM_COMMIT | MEM_RESERVE) ||
            dwSize % large != 0 || dwSize > SIZE_MAX - large) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Mapped with a large page to spare, then trimmed to start on one.
        const size_t mapped = dwSize + large;
        void *first = mmap(nullptr, mapped, prot, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (first == MAP_FAILED) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        // For 0x400000 bytes mapped at 0x7f0000123000, start is 0x7f0000200000; 0xDD000 bytes are
        // cut off in front and 0x123000 behind, together the one spare large page.
        const uintptr_t start = (reinterpret_cast<uintptr_t>(first) + large - 1) & ~(large - 1);
        const uintptr_t end = reinterpret_cast<uintptr_t>(first) + mapped;
        if (start != reinterpret_cast<uintptr_t>(first))
            munmap(first, start - reinterpret_cast<uintptr_t>(first));
        if (start + dwSize != end)
            munmap(reinterpret_cast<void *>(start + dwSize), end - (start + dwSize));
        // A request the system may turn down: the pages then come small.
        madvise(reinterpret_cast<void *>(start), dwSize, MADV_HUGEPAGE);
        views.virtualRegions[start] = dwSize;
        return reinterpret_cast<LPVOID>(start);
    }
    size_t length = (dwSize + page - 1) & ~(page - 1);
    void *hint = lpAddress ? reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(lpAddress) & ~(kGranularity - 1)) : nullptr;
    int flags = MAP_PRIVATE | MAP_ANONYMOUS | (hint ? MAP_FIXED_NOREPLACE : 0);
    // Memory that is only reserved gets PROT_NONE: the addresses are taken, but touching them
    // faults until a later commit changes the protection.
    void *region = mmap(hint, length, (flAllocationType & MEM_COMMIT) ? prot : PROT_NONE, flags, -1, 0);
    if (region == MAP_FAILED) {
        SetLastError(hint ? ERROR_INVALID_ADDRESS : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    views.virtualRegions[reinterpret_cast<uintptr_t>(region)] = length;
    return region;
}

// 2 shifted left by 20 is 2097152 bytes. It must stay a power of two, because VirtualAlloc rounds
// with a mask made from it.
SIZE_T GetLargePageMinimum(void)
{
    return SIZE_T(2) << 20;
}

// Releases a whole region or decommits pages of one. The type is compared as a whole, so combining
// the two is refused.
BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType)
{
    auto address = reinterpret_cast<uintptr_t>(lpAddress);
    Views &views = TheViews();
    std::lock_guard guard(views.lock);
    if (dwFreeType == MEM_RELEASE) {
        auto it = views.virtualRegions.find(address);
        // Release takes the exact start of a region and a size of zero; part of a region cannot be
        // released.
        if (it == views.virtualRegions.end() || dwSize != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        munmap(lpAddress, it->second);
        views.virtualRegions.erase(it);
        return TRUE;
    }
    if (dwFreeType == MEM_DECOMMIT) {
        auto it = Containing(views.virtualRegions, address, RegionLength);
        if (it == views.virtualRegions.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        uintptr_t start = address & ~(page - 1);
        // Rounded up to a whole page and cut off at the end of the region; a size of zero reaches
        // to that end.
        uintptr_t end = dwSize ? std::min<uintptr_t>((address + dwSize + page - 1) & ~(page - 1), it->first + it->second)
                               : it->first + it->second;
        // Drops the contents, so pages committed again later read as zero. The region stays in the
        // table and its addresses stay taken.
        madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED);
        mprotect(reinterpret_cast<void *>(start), end - start, PROT_NONE);
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
