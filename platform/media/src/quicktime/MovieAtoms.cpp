/*
 * Reads the movie header of a QuickTime file into a FileMovieHeader. ReadMovieHeader walks the
 * top-level atoms on disk, loads only the movie atom into one buffer, and then descends level by
 * level: Children splits a range into atoms, Find picks one, and the small readers decode it.
 * Atoms are offsets into that buffer and hold no data. Broken top-level sizes or a missing movie
 * atom fail the whole read, while missing or short inner atoms just leave defaults.
 */
#include "MovieAtoms.h"

namespace qt {

namespace {
constexpr SInt64 kMaxHeaderBytes = 64 << 20;   // a movie header larger than this is not read
constexpr UInt32 kMaxEdits = 1 << 20;

inline UInt64 ReadBE64(const unsigned char *p) { return (UInt64(ReadBE32(p)) << 32) | ReadBE32(p + 4); }

// One atom: its type and the bounds of its contents within the buffer.
struct Atom {
    OSType type = 0;
    // begin lies past the atom's header and end one past its last byte.
    size_t begin = 0, end = 0;
};

// The atoms directly inside [begin, end) of the buffer; stops at the first
// one whose size does not fit.
std::vector<Atom> Children(const std::vector<unsigned char> &b, size_t begin, size_t end)
{
    std::vector<Atom> out;
    size_t at = begin;
    while (end - at >= 8) {
        UInt64 size = ReadBE32(&b[at]);
        size_t header = 8;
        // Size 1 means a 64-bit size follows the type; size 0 means the atom runs to the end of
        // its parent.
        if (size == 1) {
            if (end - at < 16)
                break;
            size = ReadBE64(&b[at + 8]);
            header = 16;
        } else if (size == 0) {
            size = end - at;
        }
        // Keeps at within end, so the unsigned subtraction cannot wrap, and moves it on by at
        // least 8 bytes a turn.
        if (size < header || size > end - at)
            break;
        out.push_back({ReadBE32(&b[at + 4]), at + header, at + size_t(size)});
        at += size_t(size);
    }
    return out;
}

// Gives the first match or null. The pointer is into atoms, so that vector must outlive it.
const Atom *Find(const std::vector<Atom> &atoms, OSType type)
{
    for (const Atom &a : atoms)
        if (a.type == type)
            return &a;
    return nullptr;
}

void ReadMatrix(const unsigned char *p, MatrixRecord &m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.matrix[r][c] = Fixed(ReadBE32(p + (r * 3 + c) * 4));
}

void ReadTrackHeader(const std::vector<unsigned char> &b, const Atom &tkhd, FileTrackHeader &t)
{
    size_t n = tkhd.end - tkhd.begin;
    if (n < 4)
        return;
    const unsigned char *p = &b[tkhd.begin];
    bool v1 = p[0] == 1;
    // version and flags, times, track id, reserved, duration, reserved 8, layer, group, volume, reserved
    size_t idAt = v1 ? 20 : 12;
    // Version 1 widens two times and the duration from 4 to 8 bytes, moving the id by 8 and the
    // matrix by 12.
    size_t matrixAt = v1 ? 52 : 40;
    if (n < matrixAt + 36)
        return;
    t.trackId = ReadBE32(p + idAt);
    ReadMatrix(p + matrixAt, t.matrix);
}

void ReadEdits(const std::vector<unsigned char> &b, const Atom &elst, FileTrackHeader &t)
{
    size_t n = elst.end - elst.begin;
    if (n < 8)
        return;
    const unsigned char *p = &b[elst.begin];
    bool v1 = p[0] == 1;
    UInt32 count = ReadBE32(p + 4);
    size_t entry = v1 ? 20 : 12;
    // Dividing avoids overflow in a product: 32 bytes of version 0 contents hold at most (32 - 8)
    // / 12 = 2 edits.
    if (count > kMaxEdits || count > (n - 8) / entry)
        return;
    // Set even if no entry is kept, so an empty list differs from none.
    t.hasEdits = true;
    for (UInt32 i = 0; i < count; ++i) {
        const unsigned char *e = p + 8 + size_t(i) * entry;
        FileEdit edit;
        if (v1) {
            edit.duration = SInt64(ReadBE64(e));
            edit.mediaTime = SInt64(ReadBE64(e + 8));
        } else {
            edit.duration = ReadBE32(e);
            // The signed cast turns 0xFFFFFFFF into -1, the mark of a gap, which the test below
            // keeps.
            edit.mediaTime = SInt32(ReadBE32(e + 4));
        }
        edit.rate = Fixed(ReadBE32(e + entry - 4));
        if (edit.duration < 0 || edit.mediaTime < -1)
            continue;
        t.edits.push_back(edit);
    }
}
} // namespace

MatrixRecord IdentityMatrix()
{
    MatrixRecord m{};
    m.matrix[0][0] = m.matrix[1][1] = 1 << 16;
    m.matrix[2][2] = 1 << 30;
    return m;
}

bool ReadMovieHeader(const SampleFile &file, FileMovieHeader &out)
{
    out = {};
    // The movie atom is found among the top-level atoms by their headers alone.
    SInt64 at = 0, size = file.Size();
    SInt64 moovAt = -1, moovSize = 0;
    unsigned char head[16];
    while (size - at >= 8 && file.Read(at, head, 8)) {
        UInt64 atomSize = ReadBE32(head);
        SInt64 header = 8;
        if (atomSize == 1) {
            if (size - at < 16 || !file.Read(at + 8, head + 8, 8))
                return false;
            atomSize = ReadBE64(head + 8);
            header = 16;
        } else if (atomSize == 0) {
            atomSize = UInt64(size - at);
        }
        // Unlike in Children, a size that does not fit fails the read.
        if (atomSize < UInt64(header) || atomSize > UInt64(size - at))
            return false;
        if (ReadBE32(head + 4) == FOUR_CHAR_CODE("moov")) {
            moovAt = at + header;
            moovSize = SInt64(atomSize) - header;
            break;
        }
        at += SInt64(atomSize);
    }
    // The size comes from the file, so it is limited before it decides an allocation.
    if (moovAt < 0 || moovSize > kMaxHeaderBytes)
        return false;
    std::vector<unsigned char> b(static_cast<size_t>(moovSize));
    if (!file.Read(moovAt, b.data(), b.size()))
        return false;
    auto moov = Children(b, 0, b.size());
    if (const Atom *mvhd = Find(moov, FOUR_CHAR_CODE("mvhd"))) {
        size_t n = mvhd->end - mvhd->begin;
        const unsigned char *p = &b[mvhd->begin];
        bool v1 = n > 0 && p[0] == 1;
        // Version 1 has 8-byte times and duration before these fields.
        size_t scaleAt = v1 ? 20 : 12, rateAt = v1 ? 32 : 20;
        if (n >= rateAt + 4) {
            out.scale = TimeScale(ReadBE32(p + scaleAt));
            out.rate = Fixed(ReadBE32(p + rateAt));
        }
    }
    for (const Atom &trak : moov) {
        if (trak.type != FOUR_CHAR_CODE("trak"))
            continue;
        FileTrackHeader t;
        // Stays in place when the track header is missing or too short.
        t.matrix = IdentityMatrix();
        auto parts = Children(b, trak.begin, trak.end);
        if (const Atom *tkhd = Find(parts, FOUR_CHAR_CODE("tkhd")))
            ReadTrackHeader(b, *tkhd, t);
        if (const Atom *edts = Find(parts, FOUR_CHAR_CODE("edts"))) {
            auto inner = Children(b, edts->begin, edts->end);
            if (const Atom *elst = Find(inner, FOUR_CHAR_CODE("elst")))
                ReadEdits(b, *elst, t);
        }
        out.tracks.push_back(std::move(t));
    }
    return true;
}

} // namespace qt
