/*
 * Parses the headers of an AVI file and finds the bytes of a numbered frame in a stream. Open runs
 * ParseHeader, which builds the stream objects and chooses one kind of index for the whole file:
 * the single "idx1" table, or the OpenDML indexes of the streams. Index entries are loaded on
 * first use and cached until Close. GetFrameSize and ReadFrame both go through Locate, which takes
 * the chosen path and yields a position and size checked against the file. The parsing helpers
 * share one file position, so each relies on where the one before it stopped.
 */
#include "readers/avi/AviFile.h"

#include "readers/avi/AviAudioStream.h"
#include "readers/avi/AviDVType1Stream.h"
#include "readers/avi/AviUnknownStream.h"
#include "readers/avi/AviVideoStream.h"

#include <algorithm>
#include <cstring>

namespace QuarnAV {

namespace {

// The first character lands in the lowest byte, as Get32 reads it from the file, so the two
// compare directly: "RIFF" becomes 0x46464952.
constexpr DWORD Code(const char (&text)[5])
{
    return DWORD(BYTE(text[0])) | DWORD(BYTE(text[1])) << 8 | DWORD(BYTE(text[2])) << 16
        | DWORD(BYTE(text[3])) << 24;
}

constexpr DWORD RIFF = Code("RIFF"), AVI = Code("AVI "), LIST = Code("LIST"), HDRL = Code("hdrl"),
                AVIH = Code("avih"), STRL = Code("strl"), STRH = Code("strh"), STRF = Code("strf"),
                STRD = Code("strd"), INDX = Code("indx"), JUNK = Code("JUNK"), JUNQ = Code("JUNQ"),
                PRMA = Code("PrmA"), MOVI = Code("movi"), IDX1 = Code("idx1"), ODML = Code("odml"),
                DMLH = Code("dmlh"), IAVS = Code("iavs"), VIDS = Code("vids"), AUDS = Code("auds");

constexpr DWORD StreamHeaderSize = 56;
constexpr DWORD IndexHeaderSize = 24;  // after the chunk header
// The 8-byte chunk header plus the 24 bytes above. Super and standard indexes both have their
// entries start at this offset.
constexpr DWORD StandardHeaderSize = 32;  // with the chunk header
constexpr DWORD Idx1EntrySize = 16;
constexpr char HexDigits[] = "0123456789ABCDEF";

DWORD Get32(const BYTE* p)
{
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

ULONGLONG Get64(const BYTE* p)
{
    return ULONGLONG(Get32(p)) | ULONGLONG(Get32(p + 4)) << 32;
}

// Chunks are aligned to even positions, so 5 bytes take up 6. The sum is 64 bits wide, as
// 0xFFFFFFFF plus 1 would wrap to 0 in a DWORD.
ULONGLONG Padded(DWORD size)
{
    return ULONGLONG(size) + (size & 1);
}

// The bytes of one entry of a standard index by its sub-type; 0 for others.
DWORD StandardEntrySize(const std::vector<BYTE>& chunk)
{
    // Both forms begin with a 4-byte offset and a 4-byte size, so the code that reads entries
    // needs only the step between them.
    switch (chunk[10]) {
    case 0:
        return 8;
    case 1:
        return 12;
    default:
        return 0;
    }
}

// A whole standard index chunk whose entries in use lie within it.
bool IsSoundStandardIndex(const std::vector<BYTE>& chunk)
{
    // Must come first: the sub-type and the entry count are read from inside these 32 bytes.
    if (chunk.size() < StandardHeaderSize)
        return false;
    const DWORD entry = StandardEntrySize(chunk);
    // The product is taken in 64 bits so that a huge count cannot wrap. 100 entries of 8 bytes
    // need a chunk of at least 832 bytes.
    return entry && ULONGLONG(Get32(&chunk[12])) * entry <= chunk.size() - StandardHeaderSize;
}

DWORD EntriesInUse(const std::vector<BYTE>& chunk)
{
    return Get32(&chunk[12]);
}

} // namespace

CAviFile::~CAviFile()
{
    Close();
}

bool CAviFile::Open(LPCWSTR path)
{
    Close();
    if (!CMappedFile::Open(path))
        return false;
    if (!ParseHeader()) {
        Close();
        return false;
    }
    // Set only after the whole header has parsed. Until then Locate and GetIndexedFrames refuse to
    // work.
    m_parsed = true;
    return true;
}

// Returns all parsed state to its starting values, so that Open, which calls this first, cannot
// find streams or index entries of the previous file.
void CAviFile::Close()
{
    m_streams.clear();
    m_idx1.clear();
    m_idx1.shrink_to_fit();
    m_idx1Loaded = false;
    m_idx1Relative = true;
    m_legacy = true;
    std::memset(m_mainHeader, 0, sizeof m_mainHeader);
    CMappedFile::Close();
    m_parsed = false;
}

CAviStream* CAviFile::GetStream(LONG stream) const
{
    return stream >= 0 && stream < GetStreamCount() ? m_streams[size_t(stream)].get() : nullptr;
}

// The stored block begins with the 8-byte chunk header, so this is the field 16 bytes into the
// "avih" data. ParseHeader overwrites it for files with OpenDML indexes.
DWORD CAviFile::GetTotalFrames() const
{
    return Get32(m_mainHeader + 24);
}

bool CAviFile::Fits(LONGLONG position, ULONGLONG size) const
{
    const LONGLONG file = GetFileSize();
    // Compares with the room left instead of adding position and size, which could overflow. In a
    // file of 1000 bytes, 10 bytes at 990 fit and 11 do not; zero bytes at 1000 fit.
    return position >= 0 && position <= file && size <= ULONGLONG(file - position);
}

bool CAviFile::ReadExact(void* buffer, DWORD count)
{
    DWORD got = 0;
    return CMappedFile::Read(buffer, count, got) && got == count;
}

bool CAviFile::ReadChunkHeader(DWORD& code, DWORD& size)
{
    BYTE header[8];
    if (!ReadExact(header, 8))
        return false;
    code = Get32(header);
    size = Get32(header + 4);
    return true;
}

bool CAviFile::SkipChunkData(DWORD size)
{
    // An odd-sized chunk is followed by a pad byte.
    return Skip(LONGLONG(Padded(size)));
}

// Leaves the position right after the data: the pad byte of an odd size is the caller's to skip.
bool CAviFile::ReadData(std::vector<BYTE>& data, DWORD size)
{
    LONGLONG at = 0;
    // Checked before anything is allocated: a damaged size asks for no memory.
    if (!Tell(at) || !Fits(at, size))
        return false;
    data.resize(size);
    if (size && !ReadExact(data.data(), size)) {
        data.clear();
        return false;
    }
    return true;
}

// On success the position is at the first data byte of a chunk that is not filler, and size is the
// unpadded size from its header.
bool CAviFile::NextChunk(DWORD& code, DWORD& size)
{
    for (;;) {
        if (!ReadChunkHeader(code, size))
            return false;
        if (code != JUNK && code != JUNQ)
            return true;
        if (!SkipChunkData(size))
            return false;
    }
}

bool CAviFile::NextList(DWORD& type, DWORD& contents)
{
    for (;;) {
        DWORD code = 0, size = 0;
        if (!ReadChunkHeader(code, size))
            return false;
        if (code == PRMA || code == JUNK || code == JUNQ) {
            if (!SkipChunkData(size))
                return false;
            continue;
        }
        // The size of a list includes its 4-byte type, so a smaller one would wrap in the
        // subtraction below. A chunk that is neither a list nor one of those skipped above ends
        // the search.
        if (code != LIST || size < 4)
            return false;
        BYTE listType[4];
        if (!ReadExact(listType, 4))
            return false;
        type = Get32(listType);
        contents = size - 4;
        return true;
    }
}

bool CAviFile::ParseHeader()
{
    BYTE riff[12];
    if (!ReadExact(riff, 12) || Get32(riff) != RIFF || Get32(riff + 8) != AVI)
        return false;
    DWORD type = 0, contents = 0;
    LONGLONG at = 0;
    if (!NextList(type, contents) || type != HDRL || !Tell(at))
        return false;
    // NextList has already consumed the list type, so its contents are counted from here.
    const LONGLONG headerEnd = at + contents;

    if (!ReadExact(m_mainHeader, MainHeaderSize) || Get32(m_mainHeader) != AVIH)
        return false;
    const DWORD mainSize = Get32(m_mainHeader + 4);
    // The stream lists follow the main header whatever size it states.
    if (mainSize < MainHeaderSize - 8 || !Seek(at + 8 + LONGLONG(Padded(mainSize))))
        return false;

    const DWORD streams = Get32(m_mainHeader + 32);
    // The count comes from the file, but nothing is allocated by it; a count that is too high ends
    // at the first stream list that fails to parse.
    for (DWORD i = 0; i < streams; ++i)
        if (!ParseStreamList())
            return false;

    // One stream without an index of its own puts every stream on the "idx1" path.
    m_legacy = std::any_of(m_streams.begin(), m_streams.end(), [](const auto& s) { return !s->HasIndex(); });
    if (m_legacy) {
        if (!Seek(headerEnd))
            return false;
        // Lists other than "movi" (the "INFO" most writers put here) are passed over.
        for (;;) {
            if (!NextList(type, contents))
                return false;
            if (type == MOVI)
                break;
            if (!Skip(LONGLONG(Padded(contents))))
                return false;
        }
        if (!Tell(at))
            return false;
        // Position of the "movi" type code itself, from which relative "idx1" offsets count: a
        // chunk directly after the code has offset 4.
        m_moviBase = at - 4;
        DWORD code = 0, size = 0;
        if (!Skip(LONGLONG(Padded(contents))) || !NextChunk(code, size) || code != IDX1 || !Tell(at)
            || !Fits(at, size))
            return false;
        // Position and size both take in the chunk header, so the entries start at byte 8 of the
        // loaded block. The entries stay unread until LoadIdx1 needs them.
        m_idx1Position = at - 8;
        m_idx1Size = DWORD(std::min<ULONGLONG>(ULONGLONG(size) + 8, 0xFFFFFFFF));
        return true;
    }

    DWORD code = 0, size = 0;
    if (!NextList(type, contents) || type != ODML || !NextChunk(code, size) || code != DMLH || size < 4)
        return false;
    BYTE total[4];
    if (!ReadExact(total, 4))
        return false;
    // The "avih" count of an OpenDML file may cover only its first RIFF part; the "dmlh" total
    // replaces it where GetTotalFrames looks.
    std::memcpy(m_mainHeader + 24, total, 4);
    return true;
}

// Expects "strh", then "strf", then optional chunks. The "strh" data begins with the stream type,
// which chooses the class and the least format size it accepts.
bool CAviFile::ParseStreamList()
{
    DWORD type = 0, contents = 0, code = 0, size = 0;
    LONGLONG at = 0;
    if (!NextList(type, contents) || type != STRL || !Tell(at))
        return false;
    const LONGLONG end = at + contents;

    BYTE header[CAviStream::HeaderBlockSize] {};
    if (!NextChunk(code, size) || code != STRH || !Tell(at))
        return false;
    std::memcpy(header, &code, 4);
    std::memcpy(header + 4, &size, 4);
    // A short header is read as far as it goes; a longer one is passed over to its end.
    if (!ReadExact(header + 8, std::min(size, StreamHeaderSize)) || !Seek(at + LONGLONG(Padded(size))))
        return false;

    if (!NextChunk(code, size) || code != STRF)
        return false;
    std::unique_ptr<CAviStream> stream;
    DWORD minimum = 0;
    const DWORD streamType = Get32(header + 8);
    if (streamType == IAVS) {
        stream = std::make_unique<CAviDVType1Stream>();
        minimum = CAviDVType1Stream::MinFormatSize;
    } else if (streamType == VIDS) {
        stream = std::make_unique<CAviVideoStream>();
        minimum = CAviVideoStream::MinFormatSize;
    } else if (streamType == AUDS) {
        stream = std::make_unique<CAviAudioStream>();
        minimum = CAviAudioStream::MinFormatSize;
    } else {
        stream = std::make_unique<CAviUnknownStream>();
    }
    // The minimum lets later readers of the format block use its fixed fields without checking the
    // size each time. Unknown streams have no minimum.
    if (size < minimum || !ReadData(stream->m_format, size))
        return false;
    std::memcpy(stream->m_header, header, sizeof header);
    // Taken before the move below; the object stays at its address when the vector takes over the
    // pointer, so the reference remains valid.
    CAviStream& added = *stream;
    m_streams.push_back(std::move(stream));

    if (added.GetStreamType() != 0) {
        // ReadData stopped before the pad byte, and ScanTrailer must start on a chunk header.
        if ((size & 1) && !Skip(1))
            return false;
        if (!ScanTrailer(added, end))
            return false;
    }
    // Puts the next list at the position, also for streams whose trailer was not scanned.
    return Seek(end);
}

// Walks the chunks after "strf" up to the end of the list, keeping the place of "indx" and the
// data of "strd". Index entries are not loaded here.
bool CAviFile::ScanTrailer(CAviStream& stream, LONGLONG end)
{
    LONGLONG at = 0;
    if (!Tell(at))
        return false;
    while (at < end) {
        DWORD code = 0, size = 0;
        if (!ReadChunkHeader(code, size))
            return false;
        if (code == INDX) {
            BYTE header[IndexHeaderSize];
            if (size < IndexHeaderSize || !Fits(at + 8, size) || !ReadExact(header, IndexHeaderSize))
                return false;
            // Byte 3 of the data, which is byte 11 once LoadIndexChunk puts the chunk header in
            // front. The values used are 0 for an index of indexes and 1 for a single standard
            // index.
            stream.m_indexType = header[3];
            stream.m_indexPosition = at;
            stream.m_indexSize = DWORD(std::min<ULONGLONG>(ULONGLONG(size) + 8, 0xFFFFFFFF));
            if (!Seek(at + 8 + LONGLONG(Padded(size))))
                return false;
        } else if (code == STRD) {
            if (!ReadData(stream.m_strd, size) || ((size & 1) && !Skip(1)))
                return false;
        } else if (!SkipChunkData(size)) {
            return false;
        }
        // Kept in step with the file position: a chunk of 5 bytes advances both by 14, that is 8
        // for the header and 6 for the padded data.
        at += 8 + LONGLONG(Padded(size));
    }
    return true;
}

bool CAviFile::LoadIdx1()
{
    if (m_idx1Loaded)
        return true;
    if (!Seek(m_idx1Position) || !ReadData(m_idx1, m_idx1Size))
        return false;
    m_idx1Loaded = true;
    // Offsets count from the "movi" list unless the first entries of stream 0 show
    // that they are file positions.
    m_idx1Relative = true;
    // The stored size includes the 8 header bytes, so the subtraction cannot go below zero; a
    // partial entry at the end is dropped.
    const DWORD entries = (m_idx1Size - 8) / Idx1EntrySize;
    for (DWORD i = 0; i < entries; ++i) {
        const BYTE* entry = &m_idx1[8 + size_t(i) * Idx1EntrySize];
        if (entry[0] != '0' || entry[1] != '0')
            continue;
        const DWORD id = Get32(entry);
        const DWORD offset = Get32(entry + 8);
        const DWORD length = Get32(entry + 12);
        DWORD code = 0, size = 0;
        const bool atFile = Fits(offset, 8) && Seek(offset) && ReadChunkHeader(code, size);
        const bool fileAgrees = atFile && code == id && size == length;
        // With the "movi" code at 2000, an offset of 4 read as a file position hits the RIFF
        // header and disagrees, so offsets are relative. An offset of 2004 that matches there but
        // not at 4004 makes them file positions. An entry that matches both ways decides nothing,
        // and the next one is tried.
        if (atFile && !fileAgrees) {
            m_idx1Relative = true;
            break;
        }
        const bool atMovi = Fits(m_moviBase + offset, 8) && Seek(m_moviBase + offset) && ReadChunkHeader(code, size);
        const bool moviAgrees = atMovi && code == id && size == length;
        // The header agrees at the file position; counted from "movi" it disagrees or
        // lies beyond the file.
        if (fileAgrees && !moviAgrees) {
            m_idx1Relative = false;
            break;
        }
    }
    return true;
}

// Chunk ids carry the stream as two hexadecimal digits, so stream 26 is looked for as "1A" and
// none above 0xFF can be found. The frame number is the entry's rank among those of the stream.
// The pointer handed out goes into m_idx1 and is good until Close.
bool CAviFile::FindIdx1Entry(LONG stream, LONG frame, const BYTE*& found)
{
    if (stream < 0 || stream > 0xFF || frame < 0 || !LoadIdx1())
        return false;
    const char high = HexDigits[stream >> 4];
    const char low = HexDigits[stream & 15];
    const DWORD entries = (m_idx1Size - 8) / Idx1EntrySize;
    LONG counted = 0;
    for (DWORD i = 0; i < entries; ++i) {
        const BYTE* entry = &m_idx1[8 + size_t(i) * Idx1EntrySize];
        if (entry[0] != BYTE(high) || entry[1] != BYTE(low))
            continue;
        // Palette changes are not frames.
        if (entry[2] == 'p' && entry[3] == 'c')
            continue;
        if (counted++ == frame) {
            found = entry;
            return true;
        }
    }
    return false;
}

bool CAviFile::LocateIdx1(LONG stream, LONG frame, Located& located, bool checkHeader)
{
    const BYTE* entry = nullptr;
    if (!FindIdx1Entry(stream, frame, entry))
        return false;
    const DWORD id = Get32(entry);
    const DWORD length = Get32(entry + 12);
    const LONGLONG chunk = LONGLONG(Get32(entry + 8)) + (m_idx1Relative ? m_moviBase : 0);
    if (!Fits(chunk, ULONGLONG(length) + 8))
        return false;
    // ReadFrame asks for this check, GetFrameSize does not and so never touches the chunk. Either
    // a matching id or a matching size is enough to accept it.
    if (checkHeader) {
        DWORD code = 0, size = 0;
        if (!Seek(chunk) || !ReadChunkHeader(code, size) || (code != id && size != length))
            return false;
    }
    located = { chunk + 8, length };
    return true;
}

// Loads the chunk together with its 8-byte header, so offsets into the result count from the
// chunk's start. A successful load has at least 32 bytes, which lets callers read the index header
// fields unchecked.
bool CAviFile::LoadIndexChunk(LONGLONG position, std::vector<BYTE>& chunk)
{
    BYTE header[8];
    if (!Fits(position, StandardHeaderSize) || !Seek(position) || !ReadExact(header, 8))
        return false;
    const DWORD size = Get32(header + 4);
    // At least the index header: no "cb - 24" below zero.
    if (size < IndexHeaderSize || !Fits(position + 8, size))
        return false;
    std::vector<BYTE> data;
    if (!ReadData(data, size))
        return false;
    chunk.assign(header, header + 8);
    chunk.insert(chunk.end(), data.begin(), data.end());
    return true;
}

// Finds the standard index that covers the frame, keeping one such index and the super index in
// the stream. The pointer returned is to that cache, so a lookup that needs another index replaces
// what it points to.
const std::vector<BYTE>* CAviFile::LookUpStandardIndex(CAviStream& stream, LONG frame)
{
    std::vector<BYTE>& standard = stream.m_standardIndex;
    auto covers = [&](const std::vector<BYTE>& chunk, LONGLONG first) {
        return frame >= first && frame - first < LONGLONG(EntriesInUse(chunk));
    };
    if (!standard.empty() && covers(standard, stream.m_standardFirst))
        return &standard;
    // Loads the stream's "indx" chunk the first time only; later lookups go on with the super
    // index in memory.
    if ((stream.m_superIndex.empty() && stream.m_indexType == 0) || (standard.empty() && stream.m_indexType == 1)) {
        std::vector<BYTE> chunk;
        if (!LoadIndexChunk(stream.m_indexPosition, chunk))
            return nullptr;
        if (chunk[11] == 0) {
            stream.m_superIndex = std::move(chunk);
        } else if (chunk[11] == 1) {
            if (!IsSoundStandardIndex(chunk))
                return nullptr;
            standard = std::move(chunk);
            stream.m_standardFirst = 0;
            return covers(standard, 0) ? &standard : nullptr;
        } else {
            return nullptr;
        }
    }
    if (stream.m_indexType != 0)
        return nullptr;

    const std::vector<BYTE>& super = stream.m_superIndex;
    // The header states the entry size in units of 4 bytes: 4 units make 16 bytes, the least a
    // super index entry can have.
    const DWORD entrySize = DWORD(super[8] | super[9] << 8) * 4;
    const DWORD entries = EntriesInUse(super);
    // Every entry in use lies within the chunk.
    if (entrySize < 16 || ULONGLONG(entries) * entrySize > super.size() - StandardHeaderSize)
        return nullptr;
    LONGLONG first = 0;
    for (DWORD i = 0; i < entries; ++i) {
        // The cap keeps the value positive as a LONGLONG, so a damaged position is turned down by
        // Fits.
        const LONGLONG position = LONGLONG(std::min<ULONGLONG>(Get64(&super[32 + size_t(i) * entrySize]), 1ull << 62));
        BYTE header[StandardHeaderSize];
        if (!Fits(position, StandardHeaderSize) || !Seek(position) || !ReadExact(header, StandardHeaderSize))
            return nullptr;
        const DWORD inUse = Get32(header + 12);
        // Only headers are read until the right index is reached. With two indexes of 1000
        // entries, frame 1500 passes the first, and the second is loaded with 1000 as its first
        // frame, making the frame its entry 500.
        if (frame < first + LONGLONG(inUse)) {
            std::vector<BYTE> chunk;
            if (!LoadIndexChunk(position, chunk) || !IsSoundStandardIndex(chunk))
                return nullptr;
            standard = std::move(chunk);
            stream.m_standardFirst = LONG(first);
            return &standard;
        }
        first += inUse;
        // Keeps the first frame of the next index within a LONG, the type it is stored in.
        if (first > 0x7FFFFFFF)
            return nullptr;
    }
    return nullptr;
}

bool CAviFile::LocateOpenDML(LONG stream, LONG frame, Located& located)
{
    CAviStream* avi = GetStream(stream);
    if (!avi || frame < 0 || !avi->HasIndex())
        return false;
    const std::vector<BYTE>* index = LookUpStandardIndex(*avi, frame);
    if (!index)
        return false;
    const DWORD entrySize = StandardEntrySize(*index);
    const BYTE* entry = &(*index)[StandardHeaderSize + size_t(frame - avi->m_standardFirst) * entrySize];
    // Bit 31 marks frames that are not key frames.
    const DWORD size = Get32(entry + 4) & 0x7FFFFFFF;
    // The 64-bit base of the index plus a 32-bit offset reaches beyond 4 GB. The sum points at the
    // frame's data and not at a chunk header, so there is no header to step over.
    const ULONGLONG position = Get64(&(*index)[20]) + Get32(entry);
    if (position > ULONGLONG(GetFileSize()) || !Fits(LONGLONG(position), size))
        return false;
    located = { LONGLONG(position), size };
    return true;
}

bool CAviFile::Locate(LONG stream, LONG frame, Located& located, bool checkHeader)
{
    if (!m_parsed || !GetStream(stream))
        return false;
    return m_legacy ? LocateIdx1(stream, frame, located, checkHeader) : LocateOpenDML(stream, frame, located);
}

// Totals come from the index alone, without reading frames. Counting skips palette changes just as
// FindIdx1Entry does, so the frame numbers agree. When an index fails partway, the result is false
// and the outputs may hold part of the totals.
bool CAviFile::GetIndexedFrames(LONG stream, LONG& frames, ULONGLONG& bytes)
{
    frames = 0;
    bytes = 0;
    CAviStream* avi = GetStream(stream);
    if (!m_parsed || !avi)
        return false;
    if (m_legacy) {
        if (stream > 0xFF || !LoadIdx1())
            return false;
        const char high = HexDigits[stream >> 4];
        const char low = HexDigits[stream & 15];
        const DWORD entries = (m_idx1Size - 8) / Idx1EntrySize;
        for (DWORD i = 0; i < entries; ++i) {
            const BYTE* entry = &m_idx1[8 + size_t(i) * Idx1EntrySize];
            if (entry[0] != BYTE(high) || entry[1] != BYTE(low) || (entry[2] == 'p' && entry[3] == 'c'))
                continue;
            ++frames;
            bytes += Get32(entry + 12);
        }
        return true;
    }
    auto add = [&](const std::vector<BYTE>& chunk) {
        const DWORD entrySize = StandardEntrySize(chunk);
        const DWORD inUse = EntriesInUse(chunk);
        for (DWORD i = 0; i < inUse; ++i)
            bytes += Get32(&chunk[StandardHeaderSize + size_t(i) * entrySize + 4]) & 0x7FFFFFFF;
        // Stops at the largest LONG instead of wrapping to a negative count.
        frames = LONG(std::min<LONGLONG>(LONGLONG(frames) + inUse, 0x7FFFFFFF));
    };
    // A local copy, so counting leaves the cached indexes of LookUpStandardIndex alone.
    std::vector<BYTE> chunk;
    if (!avi->HasIndex() || !LoadIndexChunk(avi->m_indexPosition, chunk))
        return false;
    if (chunk[11] == 1) {
        if (!IsSoundStandardIndex(chunk))
            return false;
        add(chunk);
        return true;
    }
    if (chunk[11] != 0)
        return false;
    const DWORD entrySize = DWORD(chunk[8] | chunk[9] << 8) * 4;
    const DWORD entries = EntriesInUse(chunk);
    if (entrySize < 16 || ULONGLONG(entries) * entrySize > chunk.size() - StandardHeaderSize)
        return false;
    for (DWORD i = 0; i < entries; ++i) {
        const LONGLONG position = LONGLONG(std::min<ULONGLONG>(Get64(&chunk[32 + size_t(i) * entrySize]), 1ull << 62));
        std::vector<BYTE> standard;
        if (!LoadIndexChunk(position, standard) || !IsSoundStandardIndex(standard))
            return false;
        add(standard);
    }
    return true;
}

bool CAviFile::GetFrameSize(LONG stream, LONG frame, DWORD& size)
{
    Located located {};
    if (!Locate(stream, frame, located, false))
        return false;
    size = located.size;
    return true;
}

bool CAviFile::ReadFrame(LONG stream, LONG frame, void* buffer, DWORD capacity)
{
    Located located {};
    // A frame larger than the buffer is refused whole, never cut short.
    if (!Locate(stream, frame, located, true) || located.size > capacity)
        return false;
    // An index entry of zero bytes is a success that writes nothing, even when the buffer is null.
    if (located.size == 0)
        return true;
    return buffer && Seek(located.position) && ReadExact(buffer, located.size);
}

} // namespace QuarnAV
