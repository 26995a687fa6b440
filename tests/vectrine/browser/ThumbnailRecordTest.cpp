// The compressed thumbnail record read from archives written by hand: its
// four values and the deflated bytes of a packed DIB or metafile bits. What
// loads stores the same bytes; damaged, short and oversized input and other
// classes in its place raise the archive exception before anything large is
// allocated.
#include "browser/CompressedThumbnailInfo.h"
#include "model/pictures/DIBitmap.h"
#include "model/pictures/Metafile.h"

#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <zlib.h>

using TestSupport::ArchiveCause;
using TestSupport::Bytes;
using TestSupport::LoadArchive;
using TestSupport::StoreArchive;

namespace {

// compressBound gives the worst-case size for the buffer; compress2 then sets size to the length
// really written, and the resize cuts the unused tail. Without that cut the stated compressed size
// would count bytes that are not part of the stream.
Bytes Deflate(const Bytes& plain)
{
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, plain.data(), static_cast<uLong>(plain.size()), 2), Z_OK);
    out.resize(size);
    return out;
}

// A 2 x 2 picture of 24 bits, rows padded to 8 bytes.
Bytes PackedDib()
{
    // The header takes 40 bytes and states 16 bytes of pixels, so the whole DIB is 40 + 2 * 8 = 56
    // bytes. The size cases further down state one byte more and one byte less than this.
    Bytes dib;
    dib.Dword(40).Dword(2).Dword(2).Word(1).Word(24).Dword(0).Dword(16).Dword(2835).Dword(2835).Dword(0).Dword(0);
    // Pixels are stored blue, green, red: one red and one green pixel make 6 bytes, and two zero
    // bytes pad the row to a multiple of 4.
    for (int row = 0; row < 2; ++row)
        dib.Byte(0).Byte(0).Byte(255).Byte(0).Byte(255).Byte(0).Byte(0).Byte(0);
    return dib;
}

// A metafile of a header and its end record.
Bytes MetafileBits()
{
    // Sizes here count 16-bit words: the header is 9 words and the end record 3, which gives the
    // 12 stated as the file's size and the 3 stated as its largest record.
    Bytes bits;
    bits.Word(1).Word(9).Word(0x300).Dword(12).Word(0).Dword(3).Word(0);
    bits.Dword(3).Word(0);
    return bits;
}

// Takes both sizes apart from the data, so a case can state sizes that the data does not have. The
// leading 11 is the schema the loads accept; a case below puts 12 there and is refused.
Bytes Record(DWORD compressed, DWORD uncompressed, int kind, const Bytes& data = {})
{
    Bytes record;
    record.Dword(11).Dword(compressed).Dword(uncompressed).Dword(static_cast<DWORD>(kind));
    return record.Append(data);
}

Bytes RecordOf(int kind, const Bytes& plain)
{
    const Bytes packed = Deflate(plain);
    return Record(static_cast<DWORD>(packed.size()), static_cast<DWORD>(plain.size()), kind, packed);
}

} // namespace

TEST(ThumbnailRecord, RecordsLoadAsStatedAndStoreTheSameBytes)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        int kind;
        bool picture;
    };
    const Case cases[] = {
        { "compressed size 0: no data, no picture", Record(0, 0, 8), 8, false },
        { "kind 5: the data, but no picture", RecordOf(5, PackedDib()), 5, false },
        { "a packed DIB", RecordOf(8, PackedDib()), 8, true },
        { "metafile bits", RecordOf(3, MetafileBits()), 3, true },
        { "bytes that are no DIB: no picture", RecordOf(8, Bytes(64, 7)), 8, false },
    };
    // ArchiveCause yields -1 when the load raised nothing. A missing picture is no failure: the
    // kind is still kept, and storing must give back the deflated bytes exactly, even where they
    // could not be read as a picture.
    for (const Case& c : cases) {
        CCompressedThumbnailInfo record;
        ASSERT_EQ(ArchiveCause([&] { LoadArchive(c.bytes, record); }), -1) << c.what;
        EXPECT_EQ(record.GetKind(), c.kind) << c.what;
        EXPECT_EQ(record.GetPicture() != nullptr, c.picture) << c.what;
        EXPECT_EQ(StoreArchive(record), c.bytes) << c.what;
    }
    CCompressedThumbnailInfo dib;
    LoadArchive(RecordOf(8, PackedDib()), dib);
    const auto* pDib = dynamic_cast<const CDIBitmap*>(dib.GetPicture());
    ASSERT_NE(pDib, nullptr);
    EXPECT_EQ(pDib->GetDib()->bmiHeader.biWidth, 2);
    CCompressedThumbnailInfo metafile;
    LoadArchive(RecordOf(3, MetafileBits()), metafile);
    EXPECT_NE(dynamic_cast<const CMetafile*>(metafile.GetPicture()), nullptr);
}

TEST(ThumbnailRecord, DamagedShortAndOversizedInputIsRefused)
{
    const Bytes good = RecordOf(8, PackedDib());
    Bytes damaged = good;
    // A zlib stream ends in a 4-byte checksum, so the third byte from the end lies inside it.
    // Flipping all its bits leaves the deflated data whole, and only the comparison of checksums
    // can reveal the damage.
    damaged[damaged.size() - 3] ^= 0xFF;  // the stream's check value
    const Bytes packed = Deflate(PackedDib());
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    // Each case breaks one thing. Cutting 5 bytes removes the 4-byte checksum and the last byte of
    // data; the size past the end comes with no data at all; the 64 MB case states one byte over
    // the limit for a stream that expands to 56.
    const Case cases[] = {
        { "truncated data", Bytes(good.begin(), good.end() - 5) },
        { "a compressed size past the end", Record(0x7FFFFFF0u, 100, 8) },
        { "an expansion over 64 MB", Record(static_cast<DWORD>(packed.size()), (64u << 20) + 1, 8, packed) },
        { "an expansion shorter than stated", Record(static_cast<DWORD>(packed.size()), static_cast<DWORD>(PackedDib().size() + 1), 8, packed) },
        { "an expansion longer than stated", Record(static_cast<DWORD>(packed.size()), static_cast<DWORD>(PackedDib().size() - 1), 8, packed) },
        { "damaged data", damaged },
        { "a newer schema", Bytes().Dword(12).Dword(0).Dword(0).Dword(8) },
    };
    for (const Case& c : cases) {
        CCompressedThumbnailInfo record;
        EXPECT_NE(ArchiveCause([&] { LoadArchive(c.bytes, record); }), -1) << c.what;
        EXPECT_EQ(record.GetPicture(), nullptr) << c.what;
    }
}

// Read by name where the reader expects it: another class there is refused.
TEST(ThumbnailRecord, OnlyTheRecordIsMadeByNameInItsPlace)
{
    // pObject stays null when ReadObject throws, so the cast gives false and the delete does
    // nothing. When an object is made, this function owns it and deletes it after noting its
    // class.
    const auto read = [](const Bytes& bytes) {
        CObject* pObject = nullptr;
        const int cause = ArchiveCause([&] {
            LoadArchive(bytes, [&](CArchive& ar) { pObject = ar.ReadObject(RUNTIME_CLASS(CCompressedThumbnailInfo)); });
        });
        const bool made = dynamic_cast<CCompressedThumbnailInfo*>(pObject) != nullptr;
        delete pObject;
        return std::make_pair(cause, made);
    };
    const auto named = read(Bytes().NewClass(10, "CCompressedThumbnailInfo").Append(RecordOf(8, PackedDib())));
    EXPECT_EQ(named.first, -1);
    EXPECT_TRUE(named.second);
    EXPECT_NE(read(Bytes().NewClass(0, "CDIBitmap").Dword(0).Dword(0).Dword(0).Dword(0).Dword(0)).first, -1);
}
