// Expected bytes built field by field are exactly what the archive writes, at
// each length form of a string and for the other fields; hex goes both ways.
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <string>

using namespace TestSupport;

TEST(ArchiveBytes, BuiltFieldsAreWhatTheArchiveWrites)
{
    // The string lengths at the edges of the byte, word and dword forms.
    for (int length : { 0, 254, 255, 0xFFFD, 0xFFFE, 0x10000 }) {
        SCOPED_TRACE(length);
        const std::u16string text(static_cast<size_t>(length), u'x');
        EXPECT_EQ(StoreArchive([&](CArchive& ar) { ar << CStringW(L'x', length); }), Bytes().WideString(text));
    }
    const Bytes fields = StoreArchive([](CArchive& ar) {
        ar << BYTE(0x81) << WORD(0x8302) << DWORD(0x87060504) << ULONGLONG(0x8F0E0D0C0B0A0908ULL) << -2.5;
    });
    EXPECT_EQ(fields,
              Bytes().Byte(0x81).Word(0x8302).Dword(0x87060504).Qword(0x8F0E0D0C0B0A0908ULL).Double(-2.5));

    CObArray objects;
    objects.Add(new CObArray);
    const Bytes withClass = StoreArchive(objects);
    delete objects[0];
    EXPECT_EQ(withClass, Bytes().Word(1).NewClass(0, "CObArray").Word(0));
}

TEST(ArchiveBytes, HexReadsEitherCaseAndSkipsSpacing)
{
    EXPECT_EQ(FromHex("00 7f\nFF a0"), (Bytes { 0x00, 0x7F, 0xFF, 0xA0 }));
    EXPECT_EQ(Hex(FromHex("DEADbeef")), "deadbeef");
    EXPECT_EQ(TextHex("Az"), "417a");
}

TEST(ArchiveBytes, LoadCauseNamesTheArchiveFailure)
{
    EXPECT_EQ(LoadCause(Bytes { 0x01 }, [](CArchive& ar) { DWORD d; ar >> d; }), CArchiveException::endOfFile);
    EXPECT_EQ(LoadCause(Bytes().Dword(7), [](CArchive& ar) { DWORD d; ar >> d; }), -1);
}
