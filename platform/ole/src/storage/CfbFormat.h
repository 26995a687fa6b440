// The compound file binary format: its constants and little-endian fields.
// Internal.
#pragma once
#include <windef.h>
#include <cstring>

namespace oleimpl::cfb {

// Names the numbers and field positions of a compound file and converts its little-endian fields
// to and from native values. The conversions work byte by byte, so they need no alignment and do
// not depend on the machine's byte order. They check no bounds: the caller must have the whole
// field in its buffer.
constexpr uint32_t kMaxRegSect = 0xFFFFFFFA;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
// The same value as kNoStream, but this one stands in allocation tables, the other in the sibling
// and child links of directory entries.
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kNoStream = 0xFFFFFFFF;

constexpr BYTE kSignature[8] = { 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 };
constexpr uint32_t kHeaderSize = 512;
// The list fills the header to its end: 0x4C + 109 * 4 = 512.
constexpr uint32_t kHeaderDifatEntries = 109;
// Must agree with kMiniSectorSize: 1 << 6 = 64.
constexpr uint32_t kMiniSectorShift = 6;
constexpr uint32_t kMiniSectorSize = 64;
// A stream of 4095 bytes lies in the mini stream, one of 4096 in sectors of its own.
constexpr uint32_t kMiniStreamCutoff = 4096;
constexpr uint32_t kDirEntrySize = 128;
// With the terminator this makes 32 units, the 64 bytes of the name field.
constexpr uint32_t kMaxNameUnits = 31;

constexpr BYTE kTypeEmpty = 0;
constexpr BYTE kTypeStorage = 1;
constexpr BYTE kTypeStream = 2;
constexpr BYTE kTypeRoot = 5;
constexpr BYTE kColorBlack = 1;

// Header field offsets.
constexpr size_t kOffMinorVersion = 0x18;
constexpr size_t kOffMajorVersion = 0x1A;
constexpr size_t kOffByteOrder = 0x1C;
constexpr size_t kOffSectorShift = 0x1E;
constexpr size_t kOffMiniSectorShift = 0x20;
constexpr size_t kOffNumDirSectors = 0x28;
constexpr size_t kOffNumFatSectors = 0x2C;
constexpr size_t kOffFirstDirSector = 0x30;
constexpr size_t kOffTransactionSig = 0x34;
constexpr size_t kOffMiniStreamCutoff = 0x38;
constexpr size_t kOffFirstMiniFatSector = 0x3C;
constexpr size_t kOffNumMiniFatSectors = 0x40;
constexpr size_t kOffFirstDifatSector = 0x44;
constexpr size_t kOffNumDifatSectors = 0x48;
constexpr size_t kOffDifat = 0x4C;

// Directory entry field offsets.
constexpr size_t kOffName = 0x00;
// Counted in bytes, terminator included.
constexpr size_t kOffNameLength = 0x40;
constexpr size_t kOffType = 0x42;
constexpr size_t kOffColor = 0x43;
constexpr size_t kOffLeft = 0x44;
constexpr size_t kOffRight = 0x48;
constexpr size_t kOffChild = 0x4C;
constexpr size_t kOffClsid = 0x50;
constexpr size_t kOffStateBits = 0x60;
constexpr size_t kOffCreationTime = 0x64;
constexpr size_t kOffModifiedTime = 0x6C;
constexpr size_t kOffStartSector = 0x74;
constexpr size_t kOffStreamSize = 0x78;

// Nesting of storages this code reads and makes; deeper files are treated
// as damaged.
constexpr int kMaxDepth = 256;

inline uint16_t Get16(const BYTE *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The top byte is widened to unsigned first, as shifting a value of 0x80 or more by 24 would not
// fit an int.
inline uint32_t Get32(const BYTE *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
inline uint64_t Get64(const BYTE *p) { return Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32; }
inline void Put16(BYTE *p, uint16_t v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
// Lowest byte first: 0x12345678 is stored as 78 56 34 12.
inline void Put32(BYTE *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
inline void Put64(BYTE *p, uint64_t v)
{
    Put32(p, static_cast<uint32_t>(v));
    Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// The first three fields are little-endian numbers; Data4 is plain bytes and keeps its order.
inline GUID GetGuid(const BYTE *p)
{
    GUID g;
    g.Data1 = Get32(p);
    g.Data2 = Get16(p + 4);
    g.Data3 = Get16(p + 6);
    memcpy(g.Data4, p + 8, 8);
    return g;
}
inline void PutGuid(BYTE *p, const GUID &g)
{
    Put32(p, g.Data1);
    Put16(p + 4, g.Data2);
    Put16(p + 6, g.Data3);
    memcpy(p + 8, g.Data4, 8);
}
// The low half comes first.
inline FILETIME GetFileTime(const BYTE *p) { return FILETIME { Get32(p), Get32(p + 4) }; }
inline void PutFileTime(BYTE *p, const FILETIME &t)
{
    Put32(p, t.dwLowDateTime);
    Put32(p + 4, t.dwHighDateTime);
}

} // namespace oleimpl::cfb
