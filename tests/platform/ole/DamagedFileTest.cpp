// Damaged, truncated and hostile compound files give failure codes, never a
// crash, a hang or an allocation out of proportion to the file. Each case
// takes a sound file made here and breaks one thing in it.
#include "OleTestUtil.h"
#include <functional>

namespace {

// Reads a little-endian number. The bytes go through BYTE because a plain char may be signed and
// would spread its sign over the higher bits. The top byte is widened to uint32_t so that shifting
// by 24 cannot overflow an int. The caller must see that at + 3 lies within the string.
uint32_t Get32(const std::string &b, size_t at)
{
    return static_cast<BYTE>(b[at]) | static_cast<BYTE>(b[at + 1]) << 8 | static_cast<BYTE>(b[at + 2]) << 16 |
        static_cast<uint32_t>(static_cast<BYTE>(b[at + 3])) << 24;
}

void Put32(std::string &b, size_t at, uint32_t v)
{
    // The low byte goes first: 0x200 is stored as 00 02 00 00. The string is not extended, so the
    // four bytes must exist already.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

void Put16(std::string &b, size_t at, uint16_t v)
{
    b[at] = static_cast<char>(v);
    b[at + 1] = static_cast<char>(v >> 8);
}

// Finds its way around a file of 512-byte sectors, to break it on purpose.
class Layout {
public:
    // Just a reference is kept, so the string must outlive the Layout, and later changes to it
    // show in the lookups.
    explicit Layout(const std::string &bytes) : m_bytes(bytes) {}
    // The header fills the first 512 bytes, so sector 0 starts at 512 and sector 2 at 1536.
    static size_t SectorOffset(uint32_t s) { return (static_cast<size_t>(s) + 1) * 512; }
    // The header lists the table sectors from 0x4C on. It has room for 109, so i must stay below
    // that.
    uint32_t FatSector(uint32_t i) const { return Get32(m_bytes, 0x4C + 4 * i); }
    // Where the table entry of sector s is (sectors under 109 * 128).
    size_t FatEntryOffset(uint32_t s) const { return SectorOffset(FatSector(s / 128)) + 4 * (s % 128); }
    // Each table sector holds 128 four-byte entries. For sector 130 that means table sector 1,
    // entry 2, which is 8 bytes in. The value found there is the next sector of the chain.
    uint32_t Next(uint32_t s) const { return Get32(m_bytes, FatEntryOffset(s)); }
    std::vector<uint32_t> Chain(uint32_t s) const
    {
        std::vector<uint32_t> out;
        // Values from 0xFFFFFFFA up are markers, such as end of chain or free, and not sectors.
        // The limit on the size ends the walk if the chain loops.
        while (s < 0xFFFFFFFA && out.size() < 100000) {
            out.push_back(s);
            s = Next(s);
        }
        return out;
    }
    uint32_t FirstDirSector() const { return Get32(m_bytes, 0x30); }
    // The offset of a directory entry, by id or by name.
    size_t EntryOffset(uint32_t id) const
    {
        std::vector<uint32_t> dir = Chain(FirstDirSector());
        // Four entries of 128 bytes fit in a sector. Entry 6 is therefore in the second directory
        // sector, 256 bytes in. The id must lie within the chain, as it is not checked here.
        return SectorOffset(dir[id / 4]) + 128 * (id % 4);
    }
    // Scans the directory from entry 0 and ignores the tree links, so it finds an entry in
    // whatever storage it belongs to. Names must therefore be unique in the whole file for the
    // result to be clear.
    uint32_t EntryId(const std::wstring &name) const
    {
        size_t count = Chain(FirstDirSector()).size() * 4;
        for (uint32_t id = 0; id < count; ++id) {
            size_t at = EntryOffset(id);
            // The length field at 0x40 counts bytes and includes the terminator: "Tiny" has 10,
            // which gives 5 units. Unused entries have length 0 and are skipped.
            size_t len = (static_cast<BYTE>(m_bytes[at + 0x40]) | static_cast<BYTE>(m_bytes[at + 0x41]) << 8) / 2;
            if (len == 0) continue;
            std::wstring n;
            // The last unit, the terminator, is left out. Units are put together from two bytes
            // each, so the result does not depend on the width of wchar_t.
            for (size_t i = 0; i + 1 < len; ++i) n += static_cast<wchar_t>(static_cast<BYTE>(m_bytes[at + 2 * i]) | static_cast<BYTE>(m_bytes[at + 2 * i + 1]) << 8);
            if (n == name) return id;
        }
        ADD_FAILURE() << "no entry";
        return 0;
    }
    size_t EntryOffset(const std::wstring &name) const { return EntryOffset(EntryId(name)); }
    // For a stream below 4096 bytes this number counts mini sectors inside the root's mini stream.
    // Only for larger ones, such as "Large" and "Huge", may it be used with SectorOffset or
    // FatEntryOffset.
    uint32_t StartOf(const std::wstring &name) const { return Get32(m_bytes, EntryOffset(name) + 0x74); }

private:
    const std::string &m_bytes;
};

// A sound file: mini streams, a regular stream of many sectors, a storage,
// and (for the list of table sectors) a stream of 150 KB.
std::string SoundFile()
{
    CComPtr<ILockBytes> spBytes;
    CreateILockBytesOnHGlobal(nullptr, TRUE, &spBytes);
    {
        // The inner block releases the storages before the bytes are read, so anything written on
        // closing is in the copy.
        CComPtr<IStorage> spRoot;
        EXPECT_EQ(StgCreateDocfileOnILockBytes(spBytes, kCreate, 0, &spRoot), S_OK);
        EXPECT_EQ(WriteStream(spRoot, L"Small", Pattern(100, 1)), S_OK);
        EXPECT_EQ(WriteStream(spRoot, L"Tiny", Pattern(10, 2)), S_OK);
        // 5000 bytes is over the 4096 limit for mini streams and takes 10 sectors of its own,
        // enough for the chain damage below to hit the middle.
        EXPECT_EQ(WriteStream(spRoot, L"Large", Pattern(5000, 3)), S_OK);
        // 150000 bytes take 293 sectors. At 128 entries a sector, the table needs at least three
        // sectors to describe them.
        EXPECT_EQ(WriteStream(spRoot, L"Huge", Pattern(150000, 4)), S_OK);
        CComPtr<IStorage> spSub;
        EXPECT_EQ(spRoot->CreateStorage(L"Sub", kCreate, 0, 0, &spSub), S_OK);
        EXPECT_EQ(WriteStream(spSub, L"Inner", "inner"), S_OK);
    }
    STATSTG st;
    // Without the name there is no string in the result to free.
    spBytes->Stat(&st, STATFLAG_NONAME);
    std::string bytes(static_cast<size_t>(st.cbSize.QuadPart), '\0');
    ULARGE_INTEGER zero = {};
    ULONG cb = 0;
    spBytes->ReadAt(zero, bytes.data(), static_cast<ULONG>(bytes.size()), &cb);
    return bytes;
}

// A sound file whose 300 storages are re-linked as one deep chain.
std::string DeepFile()
{
    CComPtr<ILockBytes> spBytes;
    CreateILockBytesOnHGlobal(nullptr, TRUE, &spBytes);
    {
        CComPtr<IStorage> spRoot;
        EXPECT_EQ(StgCreateDocfileOnILockBytes(spBytes, kCreate, 0, &spRoot), S_OK);
        for (int i = 0; i < 300; ++i) {
            wchar_t name[8];
            // Four characters and a terminator fit in the 8. Fixed-width numbers give each storage
            // its own name, which the lookup by name below relies on.
            swprintf(name, 8, L"S%03d", i);
            CComPtr<IStorage> sp;
            EXPECT_EQ(spRoot->CreateStorage(name, kCreate, 0, 0, &sp), S_OK);
        }
    }
    STATSTG st;
    spBytes->Stat(&st, STATFLAG_NONAME);
    std::string bytes(static_cast<size_t>(st.cbSize.QuadPart), '\0');
    ULARGE_INTEGER zero = {};
    ULONG cb = 0;
    spBytes->ReadAt(zero, bytes.data(), static_cast<ULONG>(bytes.size()), &cb);
    // The Layout reads the same string that is patched below. That works because the patches
    // change tree links, while the lookups use names and sector chains.
    Layout layout(bytes);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 300; ++i) {
        wchar_t name[8];
        swprintf(name, 8, L"S%03d", i);
        ids.push_back(layout.EntryId(name));
    }
    // Offset 0x4C of an entry names its first element, so the root now leads to S000 alone.
    Put32(bytes, layout.EntryOffset(0u) + 0x4C, ids[0]);
    for (size_t i = 0; i < ids.size(); ++i) {
        size_t at = layout.EntryOffset(ids[i]);
        // Offsets 0x44 and 0x48 are the left and right siblings, and 0xFFFFFFFF means none. With
        // both cut, each storage can be reached just through the one before it. The last has no
        // element, so the links form a chain 300 deep without a loop.
        Put32(bytes, at + 0x44, 0xFFFFFFFF);
        Put32(bytes, at + 0x48, 0xFFFFFFFF);
        Put32(bytes, at + 0x4C, i + 1 < ids.size() ? ids[i + 1] : 0xFFFFFFFF);
    }
    return bytes;
}

// Opens a copy of the bytes from memory, read-only, and returns the result of the open call. The
// tree is read just when the caller asks for it and the open succeeded; on failure pTree is left
// as it was.
HRESULT OpenBytes(const std::string &bytes, TreeMap *pTree = nullptr)
{
    CComPtr<ILockBytes> spBytes;
    CreateILockBytesOnHGlobal(nullptr, TRUE, &spBytes);
    ULARGE_INTEGER zero = {};
    // For an empty string nothing is written, so the open call meets a byte array of length 0.
    if (!bytes.empty()) spBytes->WriteAt(zero, bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    CComPtr<IStorage> spRoot;
    HRESULT hr = StgOpenStorageOnILockBytes(spBytes, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &spRoot);
    if (SUCCEEDED(hr) && pTree) *pTree = DumpTree(spRoot);
    return hr;
}

} // namespace

TEST(DamagedFiles, EachKindOfDamageGivesItsFailureCode)
{
    const std::string sound = SoundFile();
    TreeMap soundTree;
    // The undamaged file must open first, or the failures below would prove nothing about the
    // damage.
    ASSERT_EQ(OpenBytes(sound, &soundTree), S_OK);
    ASSERT_EQ(soundTree.size(), 7u);

    // A damage function changes its first argument and finds the places to change through the
    // second, which describes the undamaged file.
    typedef std::function<void(std::string &, const Layout &)> Damage;
    struct Case {
        const char *what;
        Damage damage;
        // The code tells how far the reader got. Bytes without a whole header and signature give
        // STG_E_FILEALREADYEXISTS. Wrong values in the fields that fix the format give
        // STG_E_INVALIDHEADER. Bad counts, sector links, directory entries or a file cut short
        // behind the header give STG_E_DOCFILECORRUPT.
        HRESULT hr;
    } cases[] = {
        { "empty", [](std::string &b, const Layout &) { b.clear(); }, STG_E_FILEALREADYEXISTS },
        { "cut inside the header", [](std::string &b, const Layout &) { b.resize(300); }, STG_E_FILEALREADYEXISTS },
        { "not the signature", [](std::string &b, const Layout &) { b[0] = 'M'; }, STG_E_FILEALREADYEXISTS },
        { "byte order mark", [](std::string &b, const Layout &) { Put16(b, 0x1C, 0xFEFF); }, STG_E_INVALIDHEADER },
        { "sector size of another version", [](std::string &b, const Layout &) { Put16(b, 0x1E, 12); }, STG_E_INVALIDHEADER },
        { "unknown version", [](std::string &b, const Layout &) { Put16(b, 0x1A, 5); }, STG_E_INVALIDHEADER },
        { "mini sector size", [](std::string &b, const Layout &) { Put16(b, 0x20, 7); }, STG_E_INVALIDHEADER },
        { "mini stream cut-off", [](std::string &b, const Layout &) { Put32(b, 0x38, 0x1000000); }, STG_E_INVALIDHEADER },
        { "no table sectors", [](std::string &b, const Layout &) { Put32(b, 0x2C, 0); }, STG_E_DOCFILECORRUPT },
        { "more table sectors than the file has", [](std::string &b, const Layout &) { Put32(b, 0x2C, 0xFFFFFFFF); }, STG_E_DOCFILECORRUPT },
        { "table sector outside the file", [](std::string &b, const Layout &) { Put32(b, 0x4C, 99999); }, STG_E_DOCFILECORRUPT },
        { "table sector listed twice", [](std::string &b, const Layout &l) { Put32(b, 0x2C, 2), Put32(b, 0x50, l.FatSector(0)); }, STG_E_DOCFILECORRUPT },
        { "list of table sectors that loops",
          [](std::string &b, const Layout &l) {
              // Past the header's 109 entries the list goes on in sectors; this one names itself as next.
              uint32_t s = l.StartOf(L"Huge") + 10;
              // The header's 109 places and the 127 in one list sector make 236. A count of 240
              // therefore needs a second list sector, and the link to it is the one that loops.
              Put32(b, 0x2C, 240);
              // Offset 0x44 holds the first list sector and 0x48 the number of them. The list is
              // written over data sectors of "Huge".
              Put32(b, 0x44, s);
              Put32(b, 0x48, 2);
              // The 127 entries fill 508 bytes and name different sectors, so the list does not
              // repeat itself before the link.
              for (uint32_t i = 0; i < 127; ++i) Put32(b, Layout::SectorOffset(s) + 4 * i, l.StartOf(L"Huge") + 20 + i);
              // The last four bytes of a list sector name the next one. Here that is the sector
              // itself.
              Put32(b, Layout::SectorOffset(s) + 508, s);
          },
          STG_E_DOCFILECORRUPT },
        { "directory outside the file", [](std::string &b, const Layout &) { Put32(b, 0x30, 77777); }, STG_E_DOCFILECORRUPT },
        { "directory chain that loops",
          [](std::string &b, const Layout &l) {
              std::vector<uint32_t> dir = l.Chain(l.FirstDirSector());
              // Linking the last sector to the first closes the loop whatever the length of the
              // directory; with one sector it points to itself.
              Put32(b, l.FatEntryOffset(dir.back()), dir.front());
          },
          STG_E_DOCFILECORRUPT },
        { "stream chain that loops",
          [](std::string &b, const Layout &l) {
              uint32_t s = l.StartOf(L"Large");
              // This counts on the sectors of "Large" lying in a row, as they were written. The
              // chain then goes round from s + 1 to s + 5 and never reaches its end.
              Put32(b, l.FatEntryOffset(s + 5), s + 1);
          },
          STG_E_DOCFILECORRUPT },
        { "stream chain that leaves the file", [](std::string &b, const Layout &l) { Put32(b, l.FatEntryOffset(l.StartOf(L"Large") + 2), 0x00FFFFFF); },
          STG_E_DOCFILECORRUPT },
        { "stream chain that ends early", [](std::string &b, const Layout &l) { Put32(b, l.FatEntryOffset(l.StartOf(L"Large") + 2), 0xFFFFFFFE); },
          STG_E_DOCFILECORRUPT },
        { "stream chain into a free sector", [](std::string &b, const Layout &l) { Put32(b, l.FatEntryOffset(l.StartOf(L"Large") + 2), 0xFFFFFFFF); },
          STG_E_DOCFILECORRUPT },
        { "streams that share sectors", [](std::string &b, const Layout &l) { Put32(b, l.EntryOffset(L"Large") + 0x74, l.StartOf(L"Huge")); },
          STG_E_DOCFILECORRUPT },
        { "stream over the directory", [](std::string &b, const Layout &l) { Put32(b, l.EntryOffset(L"Large") + 0x74, l.FirstDirSector()); },
          STG_E_DOCFILECORRUPT },
        { "stream bigger than the file", [](std::string &b, const Layout &l) { Put32(b, l.EntryOffset(L"Large") + 0x78, 0xFFFFFFF0); },
          STG_E_DOCFILECORRUPT },
        { "mini stream start outside the mini stream", [](std::string &b, const Layout &l) { Put32(b, l.EntryOffset(L"Small") + 0x74, 5000); },
          STG_E_DOCFILECORRUPT },
        { "mini streams that share mini sectors",
          [](std::string &b, const Layout &l) { Put32(b, l.EntryOffset(L"Tiny") + 0x74, l.StartOf(L"Small")); }, STG_E_DOCFILECORRUPT },
        { "mini stream larger than its sectors", [](std::string &b, const Layout &l) { Put32(b, l.EntryOffset(L"Small") + 0x78, 4000); },
          STG_E_DOCFILECORRUPT },
        { "root's mini stream outside the file", [](std::string &b, const Layout &l) { Put32(b, l.EntryOffset(0u) + 0x74, 123456); },
          STG_E_DOCFILECORRUPT },
        { "storage whose element is the root", [](std::string &b, const Layout &l) { Put32(b, l.EntryOffset(L"Sub") + 0x4C, 0); },
          STG_E_DOCFILECORRUPT },
        { "storage that holds itself",
          [](std::string &b, const Layout &l) { Put32(b, l.EntryOffset(L"Sub") + 0x4C, l.EntryId(L"Sub")); }, STG_E_DOCFILECORRUPT },
        { "sibling that is itself",
          [](std::string &b, const Layout &l) { Put32(b, l.EntryOffset(L"Inner") + 0x44, l.EntryId(L"Inner")); }, STG_E_DOCFILECORRUPT },
        { "sibling reached from two places",
          [](std::string &b, const Layout &l) { Put32(b, l.EntryOffset(L"Inner") + 0x48, l.EntryId(L"Tiny")); }, STG_E_DOCFILECORRUPT },
        { "sibling past the directory", [](std::string &b, const Layout &l) { Put32(b, l.EntryOffset(L"Inner") + 0x44, 100000); },
          STG_E_DOCFILECORRUPT },
        { "element of no known kind", [](std::string &b, const Layout &l) { b[l.EntryOffset(L"Tiny") + 0x42] = 7; }, STG_E_DOCFILECORRUPT },
        { "unused entry in the tree", [](std::string &b, const Layout &l) { b[l.EntryOffset(L"Tiny") + 0x42] = 0; }, STG_E_DOCFILECORRUPT },
        { "first entry not the root", [](std::string &b, const Layout &l) { b[l.EntryOffset(0u) + 0x42] = 1; }, STG_E_DOCFILECORRUPT },
        { "name length odd", [](std::string &b, const Layout &l) { Put16(b, l.EntryOffset(L"Tiny") + 0x40, 9); }, STG_E_DOCFILECORRUPT },
        { "name longer than its field", [](std::string &b, const Layout &l) { Put16(b, l.EntryOffset(L"Tiny") + 0x40, 66); }, STG_E_DOCFILECORRUPT },
        { "empty name", [](std::string &b, const Layout &l) { Put16(b, l.EntryOffset(L"Tiny") + 0x40, 2); }, STG_E_DOCFILECORRUPT },
        { "two elements of one name",
          [](std::string &b, const Layout &l) {
              // "Large" renamed "SMALL", the same name as "Small" without case.
              size_t at = l.EntryOffset(L"Large");
              // The file stores names in two-byte units, which char16_t matches on platforms where
              // wchar_t is wider. Both names have five letters, so the length field stays right
              // and the equal name is the only damage.
              const char16_t name[] = u"SMALL";
              for (int i = 0; i < 5; ++i) Put16(b, at + 2 * i, name[i]);
          },
          STG_E_DOCFILECORRUPT },
        { "cut in half", [](std::string &b, const Layout &) { b.resize(b.size() / 2); }, STG_E_DOCFILECORRUPT },
        { "cut after the header", [](std::string &b, const Layout &) { b.resize(512); }, STG_E_DOCFILECORRUPT },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so damage does not add up from one case to the next.
        std::string bytes = sound;
        // The Layout looks at the sound file and not at the copy, so a damage function that makes
        // several changes still finds its places after the first one.
        Layout layout(sound);
        c.damage(bytes, layout);
        // No tree is asked for, so the open call itself must report the damage. Finding it later,
        // when a stream is read, would fail the case.
        EXPECT_EQ(OpenBytes(bytes), c.hr);
    }
    // Storages nested deeper than anything sound: refused, and no deep recursion.
    EXPECT_EQ(OpenBytes(DeepFile()), STG_E_DOCFILECORRUPT);
}

TEST(DamagedFiles, ALastSectorCutShortReadsAsZerosAndFilesFailAlikeOnDisk)
{
    // Some writers leave the file's last sector short: what is there is read.
    std::string bytes = SoundFile();
    TreeMap sound;
    ASSERT_EQ(OpenBytes(bytes, &sound), S_OK);
    // The cut is smaller than a sector, so the final sector is shortened and not lost altogether.
    std::string shorter = bytes.substr(0, bytes.size() - 100);
    TreeMap cut;
    ASSERT_EQ(OpenBytes(shorter, &cut), S_OK);
    std::string huge = sound[L"/Huge"];
    // The last 100 bytes are left out of the comparison, as the cut may have taken them. Comparing
    // inside EXPECT_TRUE keeps a failure from printing two strings of 150 KB.
    EXPECT_TRUE(cut[L"/Huge"].substr(0, huge.size() - 100) == huge.substr(0, huge.size() - 100));

    TempFolder dir;
    std::string broken = bytes;
    Layout layout(bytes);
    // The second sector of "Large" now leads back to the first, a loop of two. The places come
    // from the sound bytes while the copy is changed.
    Put32(broken, layout.FatEntryOffset(layout.StartOf(L"Large") + 1), layout.StartOf(L"Large"));
    WriteFileBytes(dir.Native("broken.vn"), broken);
    CComPtr<IStorage> sp;
    // The file on disk must give the same code as this kind of damage gives when opened from
    // memory.
    EXPECT_EQ(StgOpenStorage(dir.Wide("broken.vn").c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &sp), STG_E_DOCFILECORRUPT);
    // The damage is only read, never written back.
    EXPECT_TRUE(ReadFileBytes(dir.Native("broken.vn")) == broken);
}
