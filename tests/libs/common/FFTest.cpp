// Archive helpers: the bytes each overload writes, reading them back, and the
// schema check.
#include <Common/FF.h>

#include <afx.h>

#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace TestSupport;

namespace {

// A small object with a form of its own: an int and a short, six bytes with no padding between or
// after them. The width test sends it through the CObject overload and finds 9 and 10 as the last
// six bytes of the archive.
class CPair : public CObject
{
public:
    // One body serves both directions, since the archive knows whether it stores or loads. The
    // order of the calls is the format, so swapping them would change the bytes.
    void Serialize(CArchive& ar) override
    {
        QCFF::Serialize(ar, m_a);
        QCFF::Serialize(ar, m_b);
    }
    int m_a { 0 };
    short m_b { 0 };
};

} // namespace

TEST(FF, SerializeSchemaRejectsSchemasOutsideItsRange)
{
    struct Case {
        int stored, lowest, current;
        bool accepted;
    };
    // Both bounds are inclusive: with 10 to 12 allowed, 10 and 12 pass while 9 and 13 fail. The
    // last two rows try a negative schema and the largest int.
    const Case cases[] = {
        { 12, 10, 12, true }, { 10, 10, 12, true }, { 13, 10, 12, false },
        { 9, 10, 12, false }, { -1, 0, 11, false }, { 0x7FFFFFFF, 10, 18, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        int stored = c.stored;
        // The form without a range writes any number, which is how schemas the loader must refuse
        // get into the bytes.
        const std::vector<BYTE> bytes = StoreArchive([&](CArchive& ar) { QCFF::SerializeSchema(ar, stored); });
        ASSERT_EQ(bytes.size(), 4u);
        int got = -99;
        // Loading either returns or throws, and each path checks the accepted flag, so a wrong
        // outcome fails whichever way it goes.
        try {
            LoadArchive(bytes, [&](CArchive& ar) { got = QCFF::SerializeSchema(ar, c.lowest, c.current); });
            EXPECT_TRUE(c.accepted);
            EXPECT_EQ(got, c.stored);
        } catch (CArchiveException* e) {
            EXPECT_FALSE(c.accepted);
            EXPECT_EQ(e->m_cause, CArchiveException::badSchema);
            // MFC throws exceptions by pointer, and the catcher has to release them with Delete.
            e->Delete();
        }
    }
    // Storing writes the current schema and answers it.
    int written = 0;
    // When storing, the lowest schema, 10, plays no part: the current one, 18, is written as four
    // little-endian bytes.
    EXPECT_EQ(StoreArchive([&](CArchive& ar) { written = QCFF::SerializeSchema(ar, 10, 18); }),
              (std::vector<BYTE> { 18, 0, 0, 0 }));
    EXPECT_EQ(written, 18);
}

TEST(FF, ValuesTravelInTheirStatedWidths)
{
    bool flag = true;
    double real = 1.5;
    CString text(L"h\u00E9");
    CRect rect(1, -2, 3, 4);
    CPoint point(-1, 2);
    CSize size(3, -4);
    int i32 = -2;
    long wide = -3;
    unsigned long ulong = 0x01020304;
    short i16 = -5;
    unsigned short u16 = 0xBEEF;
    // Chosen too wide for their stored forms: 0x1FF keeps 0xFF as a byte, 0x12345 keeps 0x2345 as
    // a word, and 7 becomes 1 as a flag.
    int asByte = 0x1FF, asWord = 0x12345, asDWord = -1, asBool = 7;
    CPair pair;
    pair.m_a = 9;
    pair.m_b = 10;
    // Used for storing and again for loading, so both directions run through the same order, which
    // is also that of the expected bytes.
    const auto body = [&](CArchive& ar) {
        QCFF::Serialize(ar, flag);
        QCFF::Serialize(ar, real);
        QCFF::Serialize(ar, text);
        QCFF::Serialize(ar, rect);
        QCFF::Serialize(ar, point);
        QCFF::Serialize(ar, size);
        QCFF::Serialize(ar, i32);
        QCFF::Serialize(ar, wide);
        QCFF::Serialize(ar, ulong);
        QCFF::Serialize(ar, i16);
        QCFF::Serialize(ar, u16);
        QCFF::SerializeAsByte(ar, asByte);
        QCFF::SerializeAsWord(ar, asWord);
        QCFF::SerializeAsDWord(ar, asDWord);
        QCFF::SerializeAsBool(ar, asBool);
        // The cast makes the argument a plain CObject reference, so the call goes through the
        // object's virtual Serialize.
        QCFF::Serialize(ar, static_cast<CObject&>(pair));
    };
    const std::vector<BYTE> bytes = StoreArchive(body);
    // Numbers are little-endian: 1.5 is 0x3FF8000000000000, so F8 3F comes last. The string's
    // length counts its 2 UTF-16 units, not their 4 bytes.
    const std::vector<BYTE> expected {
        0x01,                                            // bool: one byte
        0, 0, 0, 0, 0, 0, 0xF8, 0x3F,                    // 1.5
        0xFF, 0xFE, 0xFF, 0x02, 'h', 0, 0xE9, 0,         // Unicode marker, length, UTF-16
        1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 4, 0, 0, 0,
        0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0,              // point
        3, 0, 0, 0, 0xFC, 0xFF, 0xFF, 0xFF,              // size
        0xFE, 0xFF, 0xFF, 0xFF,                          // int
        0xFD, 0xFF, 0xFF, 0xFF,                          // long: 32 bits
        4, 3, 2, 1,                                      // unsigned long: 32 bits
        0xFB, 0xFF, 0xEF, 0xBE,                          // short, unsigned short
        0xFF, 0x45, 0x23, 0xFF, 0xFF, 0xFF, 0xFF,        // as byte, word, dword
        1, 0, 0, 0,                                      // as bool: a 32-bit flag
        9, 0, 0, 0, 10, 0,                               // the object's own form
    };
    EXPECT_EQ(bytes, expected);

    // Everything is cleared first, otherwise values left over from storing would pass the checks
    // below.
    flag = false;
    real = 0;
    text.Empty();
    rect.SetRectEmpty();
    point = CPoint();
    size = CSize();
    i32 = wide = i16 = u16 = asByte = asWord = asDWord = asBool = 0;
    ulong = 0;
    pair.m_a = pair.m_b = 0;
    LoadArchive(bytes, body);
    EXPECT_TRUE(flag);
    EXPECT_EQ(real, 1.5);
    EXPECT_STREQ(text, L"h\u00E9");
    EXPECT_EQ(rect, CRect(1, -2, 3, 4));
    EXPECT_EQ(point, CPoint(-1, 2));
    EXPECT_EQ(size, CSize(3, -4));
    EXPECT_EQ(i32, -2);
    // Where long has 64 bits, the stored 32 must be sign-extended to give -3 again.
    EXPECT_EQ(wide, -3);
    EXPECT_EQ(ulong, 0x01020304u);
    EXPECT_EQ(i16, -5);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(asByte, 0xFF) << "a byte loads unsigned";
    EXPECT_EQ(asWord, 0x2345);
    EXPECT_EQ(asDWord, -1);
    EXPECT_EQ(asBool, 1);
    EXPECT_EQ(pair.m_a, 9);
    EXPECT_EQ(pair.m_b, 10);
}

TEST(FF, TruncatedDataRaisesTheArchiveException)
{
    double real = 0;
    // Starting from none means that a load which throws nothing fails the last check too.
    int cause = CArchiveException::none;
    try {
        // A double needs eight bytes and gets three.
        LoadArchive({ 1, 2, 3 }, [&](CArchive& ar) { QCFF::Serialize(ar, real); });
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, CArchiveException::endOfFile);
}
