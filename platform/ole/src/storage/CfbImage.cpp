/*
 * Opens a compound file and turns its directory into a tree of nodes, then serves the bytes of its
 * streams on demand. Load goes from the header to the allocation table, the directory, the mini
 * stream and last the tree, as each step needs what the one before it found. Sectors are marked as
 * claimed on the way, so that no two uses share one. Stream bytes are not read while loading: each
 * stream that is not empty keeps its checked chain and a reference to the image, and ReadChain
 * later maps offsets through them.
 */
#include "CfbImage.h"
#include "CfbFormat.h"
#include "ElementNames.h"
#include <vntext.h>
#include <algorithm>

namespace oleimpl {

using namespace cfb;

namespace {

// As need, tells WalkChain that the length is not known beforehand.
constexpr uint64_t kUntilEnd = UINT64_MAX;

// Follows a chain through table from start. Every link must name an index
// below claimed.size() not used before by any chain of the file (which
// catches loops and chains that cross). With need, exactly that many links
// are taken (the chain may go on); otherwise up to the end of the chain.
HRESULT WalkChain(const std::vector<uint32_t> &table, uint32_t start, uint64_t need, std::vector<bool> &claimed, std::vector<uint32_t> &out)
{
    out.clear();
    if (need != kUntilEnd) {
        // A chain cannot be longer than the sectors there are. Checking this before the reserve
        // keeps a false size in the file from asking for huge memory.
        if (need > claimed.size()) return STG_E_DOCFILECORRUPT;
        out.reserve(static_cast<size_t>(need));
    }
    uint32_t cur = start;
    while (need == kUntilEnd || out.size() < need) {
        // The end marker is looked for before the range check, which would reject it as an index.
        // Coming before need links are found, it means the chain is too short for the stated size.
        if (cur == kEndOfChain) {
            if (need == kUntilEnd) return S_OK;
            return STG_E_DOCFILECORRUPT;
        }
        // The table may have fewer entries than there are sectors, or more, so both sizes are
        // checked. The claim marks stay set after a failure; Load gives up then.
        if (cur >= claimed.size() || cur >= table.size() || claimed[cur]) return STG_E_DOCFILECORRUPT;
        claimed[cur] = true;
        out.push_back(cur);
        cur = table[cur];
    }
    return S_OK;
}

struct DirEntry {
    std::u16string name;
    BYTE type;
    uint32_t left, right, child;
    CLSID clsid;
    DWORD stateBits;
    FILETIME ctime, mtime;
    uint32_t start;
    uint64_t size;
};

// One directory entry; false when its name is not well formed.
bool ParseEntry(const BYTE *p, unsigned majorVersion, DirEntry &e)
{
    e.type = p[kOffType];
    e.left = Get32(p + kOffLeft);
    e.right = Get32(p + kOffRight);
    e.child = Get32(p + kOffChild);
    e.clsid = GetGuid(p + kOffClsid);
    e.stateBits = Get32(p + kOffStateBits);
    e.ctime = GetFileTime(p + kOffCreationTime);
    e.mtime = GetFileTime(p + kOffModifiedTime);
    e.start = Get32(p + kOffStartSector);
    // Version 3 files may carry anything in the high half of the size.
    e.size = majorVersion == 3 ? Get32(p + kOffStreamSize) : Get64(p + kOffStreamSize);
    uint16_t nameBytes = Get16(p + kOffNameLength);
    // The length counts bytes with the terminator: 4 is one character, 64 is 31. "Root Entry" has
    // 22 bytes, and 22 / 2 - 1 leaves 10 units.
    if (nameBytes < 4 || nameBytes > 64 || nameBytes % 2 != 0) return false;
    size_t units = nameBytes / 2 - 1;
    e.name = VnLeBytesToUtf16(p + kOffName, units);
    // A terminator inside the stated length ends the name early.
    size_t nul = e.name.find(u'\0');
    if (nul != std::u16string::npos) e.name.resize(nul);
    return !e.name.empty();
}

} // namespace

bool CfbImage::HasSignature(ByteSource &source)
{
    BYTE sig[8];
    size_t got = 0;
    // A source shorter than the signature gives false, just like a read error.
    return source.ReadAt(0, sig, sizeof(sig), got) && got == sizeof(sig) && memcmp(sig, kSignature, sizeof(sig)) == 0;
}

// Maps an offset within the chain to places in the file. With 512-byte sectors, chain {5, 6, 9},
// offset 100 and cb 1000, sectors 5 and 6 form one run: 924 bytes are read at 6 * 512 + 100 =
// 3172. The remaining 76 come from sector 9, at 10 * 512 = 5120.
HRESULT CfbImage::ReadSectors(const std::vector<uint32_t> &chain, ULONGLONG offset, BYTE *p, size_t cb) const
{
    const ULONGLONG sectorSize = 1ULL << m_sectorShift;
    while (cb > 0) {
        size_t k = static_cast<size_t>(offset >> m_sectorShift);
        if (k >= chain.size()) return STG_E_DOCFILECORRUPT;
        size_t within = static_cast<size_t>(offset & (sectorSize - 1));
        // Runs of consecutive sectors are read at once.
        size_t run = 1;
        while (k + run < chain.size() && chain[k + run] == chain[k] + run && (run * sectorSize - within) < cb) ++run;
        size_t take = static_cast<size_t>(std::min<ULONGLONG>(cb, run * sectorSize - within));
        // Sector 0 starts after the header, which takes up one whole sector, hence the + 1.
        ULONGLONG at = (static_cast<ULONGLONG>(chain[k]) + 1) * sectorSize + within;
        size_t got = 0;
        if (!m_source->ReadAt(at, p, take, got)) return STG_E_READFAULT;
        // Only the file's last sector may stop short.
        if (got < take) memset(p + got, 0, take - got);
        p += take;
        cb -= take;
        offset += take;
    }
    return S_OK;
}

// A mini chain numbers 64-byte pieces of the mini stream, which itself lies on ordinary sectors,
// so the offset is mapped twice. Byte 20 of mini sector 10 is byte 660 of the mini stream; with
// 512-byte sectors that is byte 148 of the second sector in m_miniStreamChain.
HRESULT CfbImage::ReadChain(const std::vector<uint32_t> &chain, bool bMini, ULONGLONG offset, BYTE *p, size_t cb) const
{
    if (!bMini) return ReadSectors(chain, offset, p, cb);
    while (cb > 0) {
        size_t k = static_cast<size_t>(offset >> kMiniSectorShift);
        if (k >= chain.size()) return STG_E_DOCFILECORRUPT;
        size_t within = static_cast<size_t>(offset & (kMiniSectorSize - 1));
        size_t run = 1;
        while (k + run < chain.size() && chain[k + run] == chain[k] + run && (run * kMiniSectorSize - within) < cb) ++run;
        size_t take = std::min<size_t>(cb, run * kMiniSectorSize - within);
        HRESULT hr = ReadSectors(m_miniStreamChain, (static_cast<ULONGLONG>(chain[k]) << kMiniSectorShift) + within, p, take);
        if (FAILED(hr)) return hr;
        p += take;
        cb -= take;
        offset += take;
    }
    return S_OK;
}

HRESULT CfbImage::Load(std::shared_ptr<ByteSource> source, std::shared_ptr<CfbImage> &imageOut, std::shared_ptr<Node> &rootOut)
{
    // Both results stay empty unless the whole load succeeds; they are set only at the end.
    imageOut.reset();
    rootOut.reset();
    try {
        const ULONGLONG fileSize = source->Size();
        BYTE hdr[kHeaderSize];
        size_t got = 0;
        if (fileSize < kHeaderSize) return STG_E_FILEALREADYEXISTS;
        if (!source->ReadAt(0, hdr, kHeaderSize, got)) return STG_E_READFAULT;
        if (got < kHeaderSize) return STG_E_FILEALREADYEXISTS;
        if (memcmp(hdr, kSignature, sizeof(kSignature)) != 0) return STG_E_FILEALREADYEXISTS;

        const unsigned major = Get16(hdr + kOffMajorVersion);
        const unsigned shift = Get16(hdr + kOffSectorShift);
        if (Get16(hdr + kOffByteOrder) != 0xFFFE) return STG_E_INVALIDHEADER;
        // Only two layouts are read: version 3 with 512-byte sectors and version 4 with 4096-byte
        // ones.
        if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) return STG_E_INVALIDHEADER;
        if (Get16(hdr + kOffMiniSectorShift) != kMiniSectorShift) return STG_E_INVALIDHEADER;
        if (Get32(hdr + kOffMiniStreamCutoff) != kMiniStreamCutoff) return STG_E_INVALIDHEADER;

        auto image = std::shared_ptr<CfbImage>(new CfbImage);
        image->m_source = source;
        image->m_sectorShift = shift;
        const ULONGLONG sectorSize = 1ULL << shift;
        const size_t perSector = static_cast<size_t>(sectorSize / 4);
        // There must be something after the header's sector. This also keeps the subtraction below
        // from wrapping.
        if (fileSize <= sectorSize) return STG_E_DOCFILECORRUPT;
        // Rounded up, so a last sector cut short still counts: 1537 bytes in 512-byte sectors
        // leave 1025 after the header, which makes 3 sectors.
        ULONGLONG sectorCount = (fileSize - sectorSize + sectorSize - 1) / sectorSize;
        // The highest index is then kMaxRegSect at most, so the special markers above it fail
        // every range check against this count.
        sectorCount = std::min<ULONGLONG>(sectorCount, ULONGLONG(kMaxRegSect) + 1);
        std::vector<bool> claimed(static_cast<size_t>(sectorCount));

        // Which sectors hold the allocation table: the header's list, then
        // the chain of list sectors.
        const uint32_t numFat = Get32(hdr + kOffNumFatSectors);
        // Bounds the vectors sized from numFat below by the size of the file.
        if (numFat == 0 || numFat > sectorCount) return STG_E_DOCFILECORRUPT;
        std::vector<uint32_t> fatSectors;
        fatSectors.reserve(numFat);
        for (uint32_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < numFat; ++i) fatSectors.push_back(Get32(hdr + kOffDifat + 4 * i));
        std::vector<BYTE> sector(static_cast<size_t>(sectorSize));
        uint32_t difat = Get32(hdr + kOffFirstDifatSector);
        // Each list sector ends with the number of the next one, so 512-byte sectors give 127
        // entries each. For 300 table sectors, 109 come from the header, 127 from the first list
        // sector and 64 from the second. Claiming each list sector stops a loop.
        while (fatSectors.size() < numFat) {
            if (difat >= sectorCount || claimed[difat]) return STG_E_DOCFILECORRUPT;
            claimed[difat] = true;
            std::vector<uint32_t> one { difat };
            HRESULT hr = image->ReadSectors(one, 0, sector.data(), sector.size());
            if (FAILED(hr)) return hr;
            for (size_t j = 0; j + 1 < perSector && fatSectors.size() < numFat; ++j) fatSectors.push_back(Get32(sector.data() + 4 * j));
            difat = Get32(sector.data() + 4 * (perSector - 1));
        }
        // The numbers gathered so far are unchecked. They are tested here, before the table is
        // read through them, and claimed so that no stream can lie on the table.
        for (uint32_t s : fatSectors) {
            if (s >= sectorCount || claimed[s]) return STG_E_DOCFILECORRUPT;
            claimed[s] = true;
        }

        std::vector<uint32_t> fat(static_cast<size_t>(numFat) * perSector);
        {
            std::vector<BYTE> raw(static_cast<size_t>(numFat) * sectorSize);
            HRESULT hr = image->ReadSectors(fatSectors, 0, raw.data(), raw.size());
            if (FAILED(hr)) return hr;
            for (size_t i = 0; i < fat.size(); ++i) fat[i] = Get32(raw.data() + 4 * i);
        }

        // The directory.
        std::vector<uint32_t> dirChain;
        HRESULT hr = WalkChain(fat, Get32(hdr + kOffFirstDirSector), kUntilEnd, claimed, dirChain);
        if (FAILED(hr)) return hr;
        // A start sector equal to the end marker gives an empty chain without an error, but the
        // root entry must exist.
        if (dirChain.empty()) return STG_E_DOCFILECORRUPT;
        std::vector<BYTE> dir(dirChain.size() * static_cast<size_t>(sectorSize));
        hr = image->ReadSectors(dirChain, 0, dir.data(), dir.size());
        if (FAILED(hr)) return hr;
        const size_t numEntries = dir.size() / kDirEntrySize;
        auto entryAt = [&](size_t i) { return dir.data() + i * kDirEntrySize; };

        DirEntry rootEntry;
        // Entry 0 is the root. One sector holds at least four entries, so it can be read without a
        // further check.
        if (!ParseEntry(entryAt(0), major, rootEntry) || rootEntry.type != kTypeRoot) return STG_E_DOCFILECORRUPT;

        // The mini stream and its allocation table.
        std::vector<uint32_t> miniFat;
        uint32_t firstMiniFat = Get32(hdr + kOffFirstMiniFatSector);
        // Either marker means there is no such table. miniFat then stays empty, and a small stream
        // with content fails in WalkChain.
        if (firstMiniFat != kEndOfChain && firstMiniFat != kFreeSect) {
            std::vector<uint32_t> miniFatChain;
            hr = WalkChain(fat, firstMiniFat, kUntilEnd, claimed, miniFatChain);
            if (FAILED(hr)) return hr;
            std::vector<BYTE> raw(miniFatChain.size() * static_cast<size_t>(sectorSize));
            hr = image->ReadSectors(miniFatChain, 0, raw.data(), raw.size());
            if (FAILED(hr)) return hr;
            miniFat.resize(raw.size() / 4);
            for (size_t i = 0; i < miniFat.size(); ++i) miniFat[i] = Get32(raw.data() + 4 * i);
        }
        uint64_t miniStreamSize = rootEntry.size;
        if (miniStreamSize > 0) {
            // Tested before the rounding below, which could wrap for a size near the top of 64
            // bits.
            if (miniStreamSize > sectorCount * sectorSize) return STG_E_DOCFILECORRUPT;
            hr = WalkChain(fat, rootEntry.start, (miniStreamSize + sectorSize - 1) / sectorSize, claimed, image->m_miniStreamChain);
            if (FAILED(hr)) return hr;
        }
        // Mini sectors have their own claim marks, as their numbers are apart from those of the
        // sectors. 100 bytes of mini stream make 2 of them.
        std::vector<bool> miniClaimed(static_cast<size_t>((miniStreamSize + kMiniSectorSize - 1) / kMiniSectorSize));

        // The tree: each storage's elements hang from it as a binary tree of
        // siblings. Entries may be reached once only.
        auto root = std::make_shared<Node>();
        root->name = rootEntry.name;
        root->type = STGTY_STORAGE;
        root->clsid = rootEntry.clsid;
        root->stateBits = rootEntry.stateBits;
        root->ctime = rootEntry.ctime;
        root->mtime = rootEntry.mtime;
        std::vector<bool> visited(numEntries);
        // Keeps any entry from leading back to the root.
        visited[0] = true;
        struct Pending {
            Node *storage;
            uint32_t tree;
            int depth;
        };
        // Work lists take the place of recursion, because a damaged sibling tree can be one long
        // line. The raw Node pointers stay valid, as each node already hangs in its parent's
        // children when it is put on the list.
        std::vector<Pending> storages { { root.get(), rootEntry.child, 0 } };
        std::vector<uint32_t> siblings;
        while (!storages.empty()) {
            Pending cur = storages.back();
            storages.pop_back();
            siblings.clear();
            if (cur.tree != kNoStream) siblings.push_back(cur.tree);
            while (!siblings.empty()) {
                uint32_t id = siblings.back();
                siblings.pop_back();
                if (id >= numEntries || visited[id]) return STG_E_DOCFILECORRUPT;
                visited[id] = true;
                DirEntry e;
                if (!ParseEntry(entryAt(id), major, e)) return STG_E_DOCFILECORRUPT;
                if (e.type != kTypeStorage && e.type != kTypeStream) return STG_E_DOCFILECORRUPT;
                auto node = std::make_shared<Node>();
                node->name = e.name;
                node->type = e.type == kTypeStorage ? STGTY_STORAGE : STGTY_STREAM;
                node->clsid = e.clsid;
                node->stateBits = e.stateBits;
                node->ctime = e.ctime;
                node->mtime = e.mtime;
                // Two elements whose names differ only in case count as damage. The map sets the
                // order from here on; left and right only lead to more siblings, and their order
                // is not checked.
                if (!cur.storage->children.emplace(UpperCase(e.name), node).second) return STG_E_DOCFILECORRUPT;
                if (e.left != kNoStream) siblings.push_back(e.left);
                if (e.right != kNoStream) siblings.push_back(e.right);
                if (e.type == kTypeStorage) {
                    // The root has depth 0 and the deepest storage accepted has 255. Node::Clone
                    // recurses through the levels, so this bounds its stack as well.
                    if (cur.depth + 1 >= kMaxDepth) return STG_E_DOCFILECORRUPT;
                    storages.push_back({ node.get(), e.child, cur.depth + 1 });
                    continue;
                }
                // An empty stream keeps its default content, and its start sector is not looked
                // at.
                if (e.size == 0) continue;
                auto chain = std::make_shared<std::vector<uint32_t>>();
                bool bMini = e.size < kMiniStreamCutoff;
                // The size picks the table and the claim marks. 100 bytes take 2 mini sectors;
                // 5000 bytes take 10 sectors of 512. For a large stream the size is held against
                // the file before it is rounded up.
                if (bMini) hr = WalkChain(miniFat, e.start, (e.size + kMiniSectorSize - 1) / kMiniSectorSize, miniClaimed, *chain);
                else if (e.size > sectorCount * sectorSize) hr = STG_E_DOCFILECORRUPT;
                else hr = WalkChain(fat, e.start, (e.size + sectorSize - 1) / sectorSize, claimed, *chain);
                if (FAILED(hr)) return hr;
                // Each such stream shares ownership of the image, so the image lives as long as
                // any of them needs it.
                node->content.SetOriginal(image, std::move(chain), bMini, e.size);
            }
        }
        imageOut = std::move(image);
        rootOut = std::move(root);
        return S_OK;
    } catch (const std::bad_alloc &) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

} // namespace oleimpl
