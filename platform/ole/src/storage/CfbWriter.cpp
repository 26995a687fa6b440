/*
 * Turns a tree of storages and streams into the bytes of one compound file, written front to back
 * without seeking. The tree is flattened into a list of directory entries, each stream is given
 * its place, and the sector layout and allocation table are worked out in memory before the first
 * byte goes out. The output loops then walk the entries in the same order that placed them, so the
 * bytes land where the tables say. A stream's size must therefore stay the same during the whole
 * call.
 */
#include "CfbWriter.h"
#include "CfbFormat.h"
#include "ElementNames.h"
#include <vntext.h>
#include <algorithm>

namespace oleimpl {

using namespace cfb;

namespace {

// One directory entry in the making. The links are indexes into the entry list, which is also the
// order the entries are written in, so an entry must not move once it has been added.
struct OutEntry {
    const Node *node;
    BYTE type;
    uint32_t left = kNoStream;
    uint32_t right = kNoStream;
    uint32_t child = kNoStream;
    // Counts mini sectors when bMini is set, otherwise file sectors. An empty stream keeps
    // kEndOfChain.
    uint32_t start = kEndOfChain;
    uint64_t size = 0;
    bool bMini = false;
};

// Lays the sorted ids out as a balanced binary tree; returns its root.
uint32_t BuildTree(std::vector<OutEntry> &entries, const std::vector<uint32_t> &ids, size_t lo, size_t hi)
{
    // The range is half open, so an empty one gives no node. Three ids give the second as root,
    // with the first on its left and the third on its right.
    if (lo >= hi) return kNoStream;
    size_t mid = lo + (hi - lo) / 2;
    OutEntry &e = entries[ids[mid]];
    e.left = BuildTree(entries, ids, lo, mid);
    e.right = BuildTree(entries, ids, mid + 1, hi);
    return ids[mid];
}

// Rounds up: 513 bytes need two sectors of 512, and 0 bytes need none.
uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

class SectorWriter {
public:
    SectorWriter(ByteSink &sink, size_t sectorSize) : m_sink(sink), m_sectorSize(sectorSize) {}
    HRESULT Write(const void *pv, size_t cb)
    {
        m_written += cb;
        return m_sink.Write(pv, cb);
    }
    HRESULT Write32(uint32_t v)
    {
        BYTE b[4];
        Put32(b, v);
        return Write(b, 4);
    }
    // Pads the total written so far, header included, to a multiple of unit. After a 512-byte
    // header and a unit of 4096 that is 3584 zeros; the outer remainder makes it 0 when already
    // aligned.
    HRESULT PadTo(size_t unit)
    {
        static const BYTE zeros[4096] = {};
        size_t rest = (unit - m_written % unit) % unit;
        while (rest > 0) {
            size_t n = std::min(rest, sizeof(zeros));
            HRESULT hr = Write(zeros, n);
            if (FAILED(hr)) return hr;
            rest -= n;
        }
        return S_OK;
    }
    HRESULT PadSector() { return PadTo(m_sectorSize); }
    // A stream's bytes, then zeros up to unit.
    HRESULT WriteContent(const StreamContent &content, size_t unit)
    {
        std::vector<BYTE> buf(1 << 16);
        ULONGLONG size = content.Size();
        for (ULONGLONG at = 0; at < size;) {
            size_t want = static_cast<size_t>(std::min<ULONGLONG>(buf.size(), size - at));
            size_t got = 0;
            HRESULT hr = content.Read(at, buf.data(), want, got);
            if (FAILED(hr)) return hr;
            // A short read ends the save, because the directory and the chains already promise the
            // full size.
            if (got != want) return STG_E_READFAULT;
            hr = Write(buf.data(), got);
            if (FAILED(hr)) return hr;
            at += got;
        }
        return PadTo(unit);
    }

private:
    ByteSink &m_sink;
    size_t m_sectorSize;
    uint64_t m_written = 0;
};

} // namespace

HRESULT WriteCompoundFile(const Node &root, unsigned sectorShift, ByteSink &sink)
{
    try {
        const uint64_t sectorSize = 1ULL << sectorShift;
        // Table entries are 4 bytes, so a sector holds 128 of them at 512 bytes and 1024 at 4096.
        const uint32_t perSector = static_cast<uint32_t>(sectorSize / 4);
        const unsigned major = sectorShift == 12 ? 4 : 3;

        // Directory entries: the root, then each storage's elements together.
        std::vector<OutEntry> entries;
        entries.push_back({ &root, kTypeRoot });
        std::vector<uint32_t> storages { 0 };
        // The list grows while it is walked, so nested storages are reached level by level without
        // recursion. Indexes are used because push_back may move the elements of both vectors.
        for (size_t si = 0; si < storages.size(); ++si) {
            const Node *storage = entries[storages[si]].node;
            std::vector<const Node *> kids;
            kids.reserve(storage->children.size());
            for (const auto &entry : storage->children) kids.push_back(entry.second.get());
            // Readers search the sibling tree by this comparison, so the sort must use the same
            // one or names would not be found.
            std::sort(kids.begin(), kids.end(), [](const Node *a, const Node *b) { return CompareElementNames(a->name, b->name) < 0; });
            std::vector<uint32_t> ids;
            for (const Node *kid : kids) {
                ids.push_back(static_cast<uint32_t>(entries.size()));
                entries.push_back({ kid, kid->type == STGTY_STORAGE ? kTypeStorage : kTypeStream });
                if (kid->type == STGTY_STORAGE) storages.push_back(ids.back());
            }
            uint32_t top = BuildTree(entries, ids, 0, ids.size());
            // An empty storage gets kNoStream here, as BuildTree has no ids to place.
            entries[storages[si]].child = top;
        }

        // Where each stream's bytes go.
        uint64_t miniSectors = 0, bigSectors = 0;
        for (OutEntry &e : entries) {
            if (e.type != kTypeStream) continue;
            e.size = e.node->content.Size();
            if (major == 3 && e.size > 0xFFFFFFFFULL) return STG_E_DOCFILETOOLARGE;
            if (e.size == 0) continue;
            // Streams below the cutoff are packed in mini sectors inside the mini stream; the
            // others get whole sectors of their own.
            e.bMini = e.size < kMiniStreamCutoff;
            if (e.bMini) {
                e.start = static_cast<uint32_t>(miniSectors);
                miniSectors += CeilDiv(e.size, kMiniSectorSize);
            } else {
                // Counted from the start of the big stream area, whose place is not known until
                // the tables are sized. A count too large for 32 bits is caught by the total check
                // before this value is used.
                e.start = static_cast<uint32_t>(bigSectors);  // relative for now
                bigSectors += CeilDiv(e.size, sectorSize);
            }
        }
        const uint64_t dirSectors = CeilDiv(entries.size() * kDirEntrySize, sectorSize);
        const uint64_t miniFatSectors = CeilDiv(miniSectors * 4, sectorSize);
        const uint64_t miniStreamBytes = miniSectors * kMiniSectorSize;
        const uint64_t miniStreamSectors = CeilDiv(miniStreamBytes, sectorSize);
        const uint64_t dataSectors = dirSectors + miniFatSectors + miniStreamSectors + bigSectors;
        uint64_t fatSectors = 0, difatSectors = 0;
        // The allocation table must also cover its own sectors and those of its overflow list, so
        // the counts are raised until they settle. With 512-byte sectors and 128 data sectors, the
        // first pass gives 1 table sector, the total of 129 then needs 2, and 130 still needs 2.
        for (;;) {
            uint64_t total = dataSectors + fatSectors + difatSectors;
            uint64_t f = CeilDiv(total, perSector);
            // The header lists the first table sectors; each overflow sector lists perSector - 1
            // more and keeps its last slot for the link to the next.
            uint64_t x = f > kHeaderDifatEntries ? CeilDiv(f - kHeaderDifatEntries, perSector - 1) : 0;
            if (f == fatSectors && x == difatSectors) break;
            fatSectors = f;
            difatSectors = x;
        }
        const uint64_t totalSectors = dataSectors + fatSectors + difatSectors;
        if (totalSectors > kMaxRegSect) return STG_E_DOCFILETOOLARGE;

        // The areas follow each other in this order from sector 0: allocation table, its overflow
        // list, directory, mini table, mini stream, big streams. The output below must keep to it.
        const uint32_t difatStart = static_cast<uint32_t>(fatSectors);
        const uint32_t dirStart = static_cast<uint32_t>(difatStart + difatSectors);
        const uint32_t miniFatStart = static_cast<uint32_t>(dirStart + dirSectors);
        const uint32_t miniStreamStart = static_cast<uint32_t>(miniFatStart + miniFatSectors);
        const uint32_t bigStart = static_cast<uint32_t>(miniStreamStart + miniStreamSectors);
        for (OutEntry &e : entries)
            if (e.type == kTypeStream && e.size > 0 && !e.bMini) e.start += bigStart;
        // The root entry has no stream of its own; its start and size describe the mini stream.
        entries[0].start = miniStreamBytes ? miniStreamStart : kEndOfChain;
        entries[0].size = miniStreamBytes;

        // Whole sectors of entries, so the slots past the last used sector stay marked free.
        std::vector<uint32_t> fat(static_cast<size_t>(fatSectors * perSector), kFreeSect);
        // Links a run of neighbouring sectors: first 5 and count 3 store 6, 7 and the end mark in
        // slots 5, 6 and 7. A count of 0 touches nothing.
        auto chain = [&](uint32_t first, uint64_t count) {
            for (uint64_t i = 0; i < count; ++i) fat[first + i] = (i + 1 < count) ? static_cast<uint32_t>(first + i + 1) : kEndOfChain;
        };
        // Table sectors are marked by kind instead of chained; they are found through the header
        // and the overflow list.
        for (uint32_t i = 0; i < fatSectors; ++i) fat[i] = kFatSect;
        for (uint32_t i = 0; i < difatSectors; ++i) fat[difatStart + i] = kDifSect;
        chain(dirStart, dirSectors);
        chain(miniFatStart, miniFatSectors);
        chain(miniStreamStart, miniStreamSectors);
        for (const OutEntry &e : entries)
            if (e.type == kTypeStream && e.size > 0 && !e.bMini) chain(e.start, CeilDiv(e.size, sectorSize));

        SectorWriter out(sink, static_cast<size_t>(sectorSize));
        HRESULT hr;

        // Header, in its own sector.
        BYTE hdr[kHeaderSize] = {};
        memcpy(hdr, kSignature, sizeof(kSignature));
        Put16(hdr + kOffMinorVersion, 0x3E);
        Put16(hdr + kOffMajorVersion, static_cast<uint16_t>(major));
        Put16(hdr + kOffByteOrder, 0xFFFE);
        Put16(hdr + kOffSectorShift, static_cast<uint16_t>(sectorShift));
        Put16(hdr + kOffMiniSectorShift, kMiniSectorShift);
        // The format has this count only in version 4; version 3 requires 0.
        Put32(hdr + kOffNumDirSectors, major == 4 ? static_cast<uint32_t>(dirSectors) : 0);
        Put32(hdr + kOffNumFatSectors, static_cast<uint32_t>(fatSectors));
        Put32(hdr + kOffFirstDirSector, dirStart);
        Put32(hdr + kOffMiniStreamCutoff, kMiniStreamCutoff);
        Put32(hdr + kOffFirstMiniFatSector, miniFatSectors ? miniFatStart : kEndOfChain);
        Put32(hdr + kOffNumMiniFatSectors, static_cast<uint32_t>(miniFatSectors));
        Put32(hdr + kOffFirstDifatSector, difatSectors ? difatStart : kEndOfChain);
        Put32(hdr + kOffNumDifatSectors, static_cast<uint32_t>(difatSectors));
        // The table starts at sector 0, so table sector i is simply sector number i.
        for (uint32_t i = 0; i < kHeaderDifatEntries; ++i) Put32(hdr + kOffDifat + 4 * i, i < fatSectors ? i : kFreeSect);
        if (FAILED(hr = out.Write(hdr, sizeof(hdr))) || FAILED(hr = out.PadSector())) return hr;

        // The allocation table, and the rest of its list.
        for (uint32_t v : fat)
            if (FAILED(hr = out.Write32(v))) return hr;
        // Carries on numbering where the header's list stopped.
        uint64_t listed = std::min<uint64_t>(fatSectors, kHeaderDifatEntries);
        for (uint32_t d = 0; d < difatSectors; ++d) {
            for (uint32_t j = 0; j + 1 < perSector; ++j) {
                uint32_t v = listed < fatSectors ? static_cast<uint32_t>(listed++) : kFreeSect;
                if (FAILED(hr = out.Write32(v))) return hr;
            }
            if (FAILED(hr = out.Write32(d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain))) return hr;
        }

        // The directory.
        for (const OutEntry &e : entries) {
            BYTE raw[kDirEntrySize] = {};
            const Node &n = *e.node;
            std::u16string name = e.type == kTypeRoot ? std::u16string(u"Root Entry") : n.name;
            // raw is zeroed and the name is cut to the limit, so the terminating zero is already
            // there after the copy.
            name.resize(std::min<size_t>(name.size(), kMaxNameUnits));
            std::string nameBytes = VnUtf16ToLeBytes(name);
            memcpy(raw + kOffName, nameBytes.data(), nameBytes.size());
            // The length is in bytes and counts the terminating zero unit: the ten units of the
            // root's name give 22.
            Put16(raw + kOffNameLength, static_cast<uint16_t>(nameBytes.size() + 2));
            raw[kOffType] = e.type;
            raw[kOffColor] = kColorBlack;
            Put32(raw + kOffLeft, e.left);
            Put32(raw + kOffRight, e.right);
            Put32(raw + kOffChild, e.child);
            if (e.type != kTypeStream) {
                PutGuid(raw + kOffClsid, n.clsid);
                Put32(raw + kOffStateBits, n.stateBits);
                // The root's creation time lives with the file itself.
                if (e.type != kTypeRoot) PutFileTime(raw + kOffCreationTime, n.ctime);
                PutFileTime(raw + kOffModifiedTime, n.mtime);
            }
            // A storage has no bytes of its own, so its start and size stay zero.
            if (e.type != kTypeStorage) {
                Put32(raw + kOffStartSector, e.start);
                Put64(raw + kOffStreamSize, e.size);
            }
            if (FAILED(hr = out.Write(raw, sizeof(raw)))) return hr;
        }
        {
            // Unused slots fill the last directory sector. Their links must be set, since a zero
            // would name entry 0, the root.
            BYTE empty[kDirEntrySize] = {};
            Put32(empty + kOffLeft, kNoStream);
            Put32(empty + kOffRight, kNoStream);
            Put32(empty + kOffChild, kNoStream);
            for (uint64_t i = entries.size(); i < dirSectors * sectorSize / kDirEntrySize; ++i)
                if (FAILED(hr = out.Write(empty, sizeof(empty)))) return hr;
        }

        // The mini allocation table and the mini stream.
        if (miniSectors > 0) {
            // Walks the streams in the order that handed out the mini sectors, so each value
            // written falls in the slot of the mini sector it describes.
            for (const OutEntry &e : entries) {
                if (e.type != kTypeStream || !e.bMini) continue;
                uint64_t count = CeilDiv(e.size, kMiniSectorSize);
                for (uint64_t i = 0; i < count; ++i)
                    if (FAILED(hr = out.Write32(i + 1 < count ? static_cast<uint32_t>(e.start + i + 1) : kEndOfChain))) return hr;
            }
            for (uint64_t i = miniSectors; i < miniFatSectors * perSector; ++i)
                if (FAILED(hr = out.Write32(kFreeSect))) return hr;
            for (const OutEntry &e : entries) {
                if (e.type != kTypeStream || !e.bMini) continue;
                // Padding to the mini sector size works on the file position because the mini
                // stream begins on a sector boundary.
                if (FAILED(hr = out.WriteContent(e.node->content, kMiniSectorSize))) return hr;
            }
            if (FAILED(hr = out.PadSector())) return hr;
        }

        // Same order and rounding as when the big streams were placed; a stream skipped or added
        // here would shift all that follow.
        for (const OutEntry &e : entries) {
            if (e.type != kTypeStream || e.size == 0 || e.bMini) continue;
            if (FAILED(hr = out.WriteContent(e.node->content, static_cast<size_t>(sectorSize)))) return hr;
        }
        // Reached only when everything has been written; earlier failures return without finishing
        // the sink.
        return sink.Finish();
    } catch (const std::bad_alloc &) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

} // namespace oleimpl
