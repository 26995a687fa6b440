/*
 * Tests the small building blocks under the model: the assertion exception, schema and field
 * serialisation, transforms, drawing contexts, tile lookup, string parsing and the standard
 * drawing resources. The serialisation tests write through an archive into memory, or start from a
 * single hand-made byte, and then read with the same functions, since each of these works in both
 * directions. Some tests define small classes of their own to exercise what an abstract or
 * serialisable base does with its overrides. The assertion exception is one instance for the whole
 * process, so its fields keep the last failure between tests.
 */
#include "ArrayTestSupport.h"

#include "model/base/KAssertException.h"
#include "model/base/LtGeneral.h"
#include "model/objects/ObjectWa.h"
#include "model/draw/PaintContext.h"
#include "model/draw/DrawContext.h"
#include "model/base/ParseStringList.h"
#include "model/draw/StdResources.h"
#include "model/tiles/TileModel.h"

namespace {

CString MessageOf(const CException& e)
{
    wchar_t buffer[256] = {};
    // Starting from 99 shows that GetErrorMessage really writes 0 as the help context.
    UINT help = 99;
    EXPECT_TRUE(e.GetErrorMessage(buffer, 256, &help));
    EXPECT_EQ(help, 0u);
    return buffer;
}

TEST(AssertionTest, ExceptionCarriesItsSourceAndLine)
{
    try {
        KAssertFailed(".\\Array.cpp", 110);
    } catch (CException* e) {
        ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(CKAssertException)));
        auto* assertion = static_cast<CKAssertException*>(e);
        EXPECT_STREQ(assertion->m_lpszSourceName, ".\\Array.cpp");
        EXPECT_EQ(assertion->m_nLine, 110);
        EXPECT_EQ(MessageOf(*e), CString(L"Assertion failed at .\\Array.cpp, 110"));
        // KAssertFailed throws the shared instance itself rather than a new object, so
        // GetKAssertException returns the same address.
        EXPECT_EQ(e, GetKAssertException());
        e->Delete();  // handlers may call it; the instance lives on
    }
    EXPECT_EQ(GetKAssertException()->m_nLine, 110);

    // Without a source name the message stops after the bare text.
    CKAssertException plain;
    EXPECT_EQ(MessageOf(plain), CString(L"Assertion failed"));

    // A buffer of eight takes seven characters and the terminator, so the message is cut instead
    // of running past the end.
    wchar_t small[8];
    GetKAssertException()->GetErrorMessage(small, 8);
    EXPECT_STREQ(small, L"Asserti");
}

TEST(ObjectWaTest, SchemaByteOnStoreAndTheRulesOnLoad)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        int schema = 12;
        SerializeSchemaWa(ar, schema, 12);
        ar.Close();
    }
    EXPECT_EQ(file.GetLength(), 1u);

    // With 12 as the current schema, the stored bytes 10 to 12 are accepted. The older 9 and the
    // newer 13 both raise badSchema.
    const struct {
        BYTE stored;
        bool accepted;
    } cases[] = { { 9, false }, { 10, true }, { 11, true }, { 12, true }, { 13, false } };
    for (const auto& c : cases) {
        BYTE byte = c.stored;
        CMemFile in(&byte, 1);
        CArchive ar(&in, CArchive::load);
        // The start value of -1 is no valid schema, so the check below proves that the byte was
        // taken over.
        int schema = -1;
        try {
            SerializeSchemaWa(ar, schema, 12);
            EXPECT_TRUE(c.accepted) << int(c.stored);
            EXPECT_EQ(schema, c.stored);
        } catch (CArchiveException* e) {
            EXPECT_FALSE(c.accepted) << int(c.stored);
            EXPECT_EQ(e->m_cause, CArchiveException::badSchema);
            EXPECT_EQ(e->m_strFileName, CString(L"Unknown"));
            e->Delete();
        }
    }
}

// When the archive already carries an object schema, that number becomes the schema and the stream
// is left alone. Values 0 to 2 pass; 3 is refused although it is below the 12 given as the current
// schema. MFC's GetObjectSchema hands the number out once and then resets it, so SerializeSchemaWa
// has to put it back for the check at the end of the loop.
TEST(ObjectWaTest, AVersionableClassSchemaIsTakenWithoutReadingAByte)
{
    for (UINT objectSchema : { 0u, 1u, 2u, 3u }) {
        BYTE byte = 11;
        CMemFile in(&byte, 1);
        CArchive ar(&in, CArchive::load);
        ar.SetObjectSchema(objectSchema);
        int schema = -1;
        try {
            SerializeSchemaWa(ar, schema, 12);
            EXPECT_LE(objectSchema, 2u);
            EXPECT_EQ(schema, static_cast<int>(objectSchema));
            BYTE next = 0;
            ar >> next;  // the byte is still there
            EXPECT_EQ(next, 11);
        } catch (CArchiveException* e) {
            EXPECT_EQ(objectSchema, 3u);
            e->Delete();
        }
        // A base class reading after it sees the same object schema.
        EXPECT_EQ(ar.GetObjectSchema(), objectSchema);
    }
}

TEST(ObjectWaTest, FieldFunctionsRoundTrip)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        short s = -3;
        int asShort = -2;
        int l = 0x12345678;
        float f = 1.5f;
        RECT r { 1, 2, 3, 4 };
        BYTE b = 0xAB;
        // Any value other than zero counts as set. It is stored in one byte and comes back as
        // TRUE, so the 7 itself is lost.
        BOOL flag = 7;
        CString text = L"wa";
        SerializeShort(ar, s);
        SerializeShortAsInt(ar, asShort);
        SerializeLong(ar, l);
        SerializeFloat(ar, f);
        SerializeRect(ar, r);
        SerializeByte(ar, b);
        SerializeBool(ar, flag);
        SerializeString(ar, text);
        ar.Close();
    }
    // The string accounts for the last 3 + 1 + 4 bytes: "wa" is two UTF-16 units. The total is 38.
    EXPECT_EQ(file.GetLength(), 2u + 2 + 4 + 4 + 16 + 1 + 1 + 3 + 1 + 4);  // the string: Unicode marker, length, UTF-16
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    short s = 0;
    int asShort = 0;
    int l = 0;
    float f = 0;
    RECT r {};
    BYTE b = 0;
    BOOL flag = 0;
    CString text;
    // The fields carry no type marks, so they have to be read in exactly the order in which they
    // were written.
    SerializeShort(ar, s);
    SerializeShortAsInt(ar, asShort);
    SerializeLong(ar, l);
    SerializeFloat(ar, f);
    SerializeRect(ar, r);
    SerializeByte(ar, b);
    SerializeBool(ar, flag);
    SerializeString(ar, text);
    EXPECT_EQ(s, -3);
    // The int was stored in two bytes, so its sign has to be extended on reading for -2 to come
    // back.
    EXPECT_EQ(asShort, -2);
    EXPECT_EQ(l, 0x12345678);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 4);
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(flag, TRUE);
    EXPECT_EQ(text, CString(L"wa"));
}

// Smallest possible concrete class for trying out Clone. Its serial declaration lets the base
// create an instance by runtime class, and CopyFrom then brings over the value.
class CTestWa : public CObjectWa
{
    DECLARE_SERIAL(CTestWa)
public:
    CObjectWa* CopyFrom(const CObjectWa* other) override
    {
        // The cast is unchecked: the other object must be a CTestWa as well.
        m_value = static_cast<const CTestWa*>(other)->m_value;
        return this;
    }
    int m_value { 0 };
};
IMPLEMENT_SERIAL(CTestWa, CObjectWa, 1)

TEST(ObjectWaTest, CloneMakesTheSameClassAndCopies)
{
    CTestWa original;
    original.m_value = 42;
    CObjectWa* clone = original.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetRuntimeClass(), RUNTIME_CLASS(CTestWa));
    // A fresh object starts with 0, so the 42 can only have come through CopyFrom.
    EXPECT_EQ(static_cast<CTestWa*>(clone)->m_value, 42);
    delete clone;
    EXPECT_EQ(RUNTIME_CLASS(CObjectWa)->m_wSchema, 1u);
}

TEST(TransformTest, RoundingAndRectangleMaps)
{
    // Halves are rounded away from zero in both directions, and values beyond the int range stop
    // at its end instead of overflowing.
    EXPECT_EQ(RoundToInt(2.5), 3);
    EXPECT_EQ(RoundToInt(-2.5), -3);
    EXPECT_EQ(RoundToInt(0.4999), 0);
    EXPECT_EQ(RoundToInt(0), 0);
    EXPECT_EQ(RoundToInt(1e300), INT_MAX);

    // The first rectangle is the target and the second the source: x runs from 0..100 to 0..200,
    // so 50 becomes 100.
    const CLtGeneral wide(CRect(0, 0, 200, 100), CRect(0, 0, 100, 100));
    EXPECT_EQ(wide.TransformPoint(50, 50), CPoint(100, 50));
    // A source without width would mean a division by zero; the scale falls back to 1.
    EXPECT_EQ(CLtGeneral(CRect(0, 0, 200, 100), CRect(5, 0, 5, 100)).GetXX(), 1);

    const CLtGeneral mirror(-1, 0, 0, 0, 1, 0);
    // The corners are mapped one by one and the result is not normalised, so the right edge of a
    // mirrored rectangle lies left of its left edge.
    EXPECT_EQ(mirror.TransformRect(CRect(0, 0, 10, 10)), CRect(0, 0, -10, 10));
}

TEST(TransformTest, AppendAndInverse)
{
    CLtGeneral scaleThenMove(2, 0, 0, 0, 3, 0);
    // The appended transform is applied second: (1, 1) is scaled to (2, 3) and then moved to (12,
    // 23). In the other order below, (11, 21) is scaled to (22, 63).
    scaleThenMove.Append(CLtGeneral(1, 0, 10, 0, 1, 20));
    EXPECT_EQ(scaleThenMove.TransformPoint(1, 1), CPoint(12, 23));
    CLtGeneral moveThenScale(1, 0, 10, 0, 1, 20);
    moveThenScale.Append(CLtGeneral(2, 0, 0, 0, 3, 0));
    EXPECT_EQ(moveThenScale.TransformPoint(1, 1), CPoint(22, 63));

    CLtGeneral inverse;
    CLtGeneral(2, 0, 10, 0, 4, 8).GetInverse(inverse);
    // Undoes the offset first and then the scale: (30 - 10) / 2 = 10 and (20 - 8) / 4 = 3.
    EXPECT_EQ(inverse.TransformPoint(30, 20), CPoint(10, 3));

    try {
        // The determinant 1 * 1 - 1 * 1 is zero, so there is no inverse. The assertion comes
        // before the output is written, which is why the old inverse still works at the end.
        CLtGeneral(1, 1, 0, 1, 1, 0).GetInverse(inverse);
        FAIL() << "a singular transform was inverted";
    } catch (CException* e) {
        auto* assertion = dynamic_cast<CKAssertException*>(e);
        ASSERT_NE(assertion, nullptr);
        EXPECT_STREQ(assertion->m_lpszSourceName, ".\\Ltgenerl.cpp");
        EXPECT_EQ(assertion->m_nLine, 126);
    }
    EXPECT_EQ(inverse.TransformPoint(30, 20), CPoint(10, 3));
}

TEST(TransformTest, ArchiveFormIsThirtyTwoBytes)
{
    // All six values are exact even in single precision, so they can be compared for equality
    // after the round trip.
    CLtGeneral transform(2, 0.5f, 10.25, -1, 4, 8);
    const std::vector<BYTE> bytes = StoreArchive(transform);
    EXPECT_EQ(bytes.size(), 32u);
    CLtGeneral back;
    LoadArchive(bytes, back);
    EXPECT_EQ(back.GetXY(), 0.5);
    EXPECT_EQ(back.GetXOffset(), 10.25);
    EXPECT_EQ(back.GetYX(), -1);
    // Mapping a point also covers the coefficients that are not compared singly.
    EXPECT_EQ(back.TransformPoint(3, 4), transform.TransformPoint(3, 4));
}

TEST(PaintContextTest, CopiesEveryField)
{
    CDrawContext context;
    context.m_transform = CLtGeneral(2, 0, 1, 0, 2, 1);
    context.m_rcClip = CRect(1, 2, 3, 4);
    context.m_dwFlags = CPaintContext::DrawDirect;
    context.m_dwOwnerData = 5;
    const CDrawContext copy(context);
    // The transform doubles and then adds 1, so (1, 1) becomes (3, 3).
    EXPECT_EQ(copy.m_transform.TransformPoint(1, 1), CPoint(3, 3));
    EXPECT_EQ(copy.m_rcClip, CRect(1, 2, 3, 4));
    EXPECT_EQ(copy.m_dwFlags, 2u);
    EXPECT_EQ(copy.m_dwOwnerData, 5u);
    EXPECT_TRUE(CPaintContext().m_transform.IsIdentity());
    EXPECT_TRUE(copy.IsKindOf(RUNTIME_CLASS(CPaintContext)));
}

// Two columns and two rows of 100 x 100 window pixels, each showing a
// 1000 x 1000 unit piece of the spread.
class CGridTiles : public CTileModel
{
public:
    // The overrides supply only the geometry of single tiles; the lookups under test are built on
    // them in the base class.
    int GetRowCount() const override { return 2; }
    int GetColumnCount() const override { return 2; }
    CRect GetTileWindowRect(const CTile& tile) const override
    {
        return CRect(tile.m_nColumn * 100, tile.m_nRow * 100, tile.m_nColumn * 100 + 100, tile.m_nRow * 100 + 100);
    }
    CRect GetTileSpreadRect(const CTile& tile) const override
    {
        return CRect(tile.m_nColumn * 1000, tile.m_nRow * 1000, tile.m_nColumn * 1000 + 1000, tile.m_nRow * 1000 + 1000);
    }
    int GetTileSpread(const CTile& tile) const override { return tile.m_nSpread; }
    CTile GetFirstTile(int spread) const override { return CTile { 0, 0, spread }; }
};

TEST(TileModelTest, TilesByPointAndRectangle)
{
    const CGridTiles tiles;
    // The total is the union of the window rectangles of all four tiles.
    EXPECT_EQ(tiles.GetTotalRect(0), CRect(0, 0, 200, 200));
    const CTile hit = tiles.TileAt(150, 50, 3);
    EXPECT_EQ(hit.m_nColumn, 1);
    EXPECT_EQ(hit.m_nRow, 0);
    EXPECT_EQ(hit.m_nSpread, 3);
    // A point outside the grid gives the first tile of the requested spread, so a caller cannot
    // tell a miss from a hit on that tile.
    const CTile outside = tiles.TileAt(500, 500, 2);
    EXPECT_EQ(outside.m_nColumn, 0);
    EXPECT_EQ(outside.m_nRow, 0);
    EXPECT_EQ(outside.m_nSpread, 2);

    CKArrayB<CTile> found;
    // The rectangle touches all four tiles. They come in reverse order, from the last row and
    // column to the first, and the spread -4 comes back as 0.
    tiles.TilesInRect(found, CRect(50, 50, 150, 120), -4);
    ASSERT_EQ(found.GetSize(), 4);
    EXPECT_EQ(found[0].m_nColumn, 1);
    EXPECT_EQ(found[0].m_nRow, 1);
    EXPECT_EQ(found[3].m_nColumn, 0);
    EXPECT_EQ(found[3].m_nRow, 0);
    EXPECT_EQ(found[0].m_nSpread, 0);

    const CTile second { 1, 1, 0 };
    // Tile (1, 1) starts at 1000 in the spread and at 100 in the window, ten units to a pixel:
    // (1500 - 1000) / 10 + 100 = 150.
    EXPECT_EQ(tiles.GetSpreadToWindow(second).TransformPoint(1500, 1500), CPoint(150, 150));
    EXPECT_EQ(tiles.GetWindowToSpread(second).TransformPoint(150, 150), CPoint(1500, 1500));
}

TEST(ParseStringListTest, FieldsQuotesAndNumbers)
{
    // Blanks and commas both separate fields, and blanks around a comma do not make an empty
    // field. Quotes keep the blank inside a field, and after the last field the token is empty.
    CParseStringList list(L"one, \"two three\" ,four");
    EXPECT_EQ(list.NextToken(), CString(L"one"));
    EXPECT_EQ(list.NextToken(), CString(L"two three"));
    EXPECT_EQ(list.NextToken(), CString(L"four"));
    EXPECT_EQ(list.NextToken(), CString(L""));

    // Quotes in the middle of a word do not split it: the quoted part joins its neighbours.
    CParseStringList mixed(L"ab\"c d\"ef");
    EXPECT_EQ(mixed.NextToken(), CString(L"abc def"));

    CParseStringList numbers(L"12 -3 x 7");
    // The limits are inclusive, and the last argument is the answer for a value outside them. The
    // rejected 12 is consumed all the same, so the next call sees -3.
    EXPECT_EQ(numbers.NextInt(0, 10, -1), -1);
    EXPECT_EQ(numbers.NextInt(-5, 5, 99), -3);
    // The x is no number, so the default 4 is returned and the x is used up.
    EXPECT_EQ(numbers.NextInt(0, 10, 4), 4);
    EXPECT_EQ(numbers.NextIntAny(), 7);
    // At the end of the text there is no default to return, so INT_MIN marks it.
    EXPECT_EQ(numbers.NextIntAny(), INT_MIN);

    CParseStringList chars(L"  a, b");
    EXPECT_EQ(chars.NextChar(), L'a');
    EXPECT_EQ(chars.NextChar(), L'b');
    EXPECT_EQ(chars.NextChar(), L'\0');

    CParseStringList unterminated(L"\"open, end");
    // A quote that is never closed takes everything up to the end, comma included.
    EXPECT_EQ(unterminated.NextToken(), CString(L"open, end"));
}

} // namespace

namespace {

TEST(StdResourcesTest, InitMakesTheDrawingObjectsAndDestroyFreesThem)
{
    CStdResources resources;
    // The major version is in the high byte and the minor in the low one.
    resources.Init();
    // The system reports version 5.1, an NT system.
    EXPECT_EQ(resources.m_wWinVersion, 0x0501);
    EXPECT_FALSE(resources.m_bNotNT);
    EXPECT_TRUE(resources.m_bWin4);
    EXPECT_FALSE(resources.m_bBelowWin4);
    EXPECT_FALSE(resources.m_bWin32s);
    EXPECT_EQ(resources.m_cxBorder, 2);
    for (HGDIOBJ object : std::initializer_list<HGDIOBJ> { resources.m_hbrLightGrey, resources.m_hbrDarkGrey,
                                                           resources.m_hbrBtnFace, resources.m_hbrBtnShadow,
                                                           resources.m_hbrBtnHilite, resources.m_hbrWindowFrame,
                                                           resources.m_hpenBtnShadow, resources.m_hpenBtnHilite,
                                                           resources.m_hpenBtnText })
        EXPECT_NE(object, nullptr);
    EXPECT_EQ(resources.m_clrBtnFace, GetSysColor(COLOR_BTNFACE));
    EXPECT_GT(resources.m_nLogPixelsX, 0);

    // Refreshing must leave a usable brush behind, not just drop the old one.
    resources.RefreshSystemColours();
    EXPECT_NE(resources.m_hbrBtnFace, nullptr);
    resources.Destroy();
    // The handles are set to null as well as freed, so that no stale handle stays behind.
    EXPECT_EQ(resources.m_hbrBtnFace, nullptr);
    EXPECT_EQ(resources.m_hbrLightGrey, nullptr);
    EXPECT_EQ(resources.m_hpenBtnText, nullptr);
}

} // namespace
