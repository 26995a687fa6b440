// CArchive: the classic archive form byte for byte, object graphs, strings,
// schemas, and damaged data.
#include "CoreTestUtil.h"
#include <dlfcn.h>
#include <random>
#include <set>

// Every node and leaf alive. They own nothing they point to, so a test frees
// what a damaged archive left of a graph through this.
std::set<CObject *> &GraphObjects()
{
    static std::set<CObject *> live;
    return live;
}

// A node of a graph: references to other objects, shared or cyclic.
class CArNode : public CObject {
    DECLARE_SERIAL(CArNode)
public:
    CArNode() { GraphObjects().insert(this); }
    ~CArNode() override { GraphObjects().erase(this); }
    // Writes the value and then both references. An object met for the first time is written in
    // place, so the whole graph behind m_pNext lies between m_value and m_pOther in the bytes.
    // Reading must follow the same order.
    void Serialize(CArchive &ar) override
    {
        if (ar.IsStoring()) {
            ar << m_value << m_pNext << m_pOther;
        } else {
            ar >> m_value;
            ar >> m_pNext;
            CObject *pOther;
            ar >> pOther;
            // The member is set only once the read has returned; if that throws, m_pOther is still
            // null and not half set.
            m_pOther = pOther;
        }
    }
    int m_value = 0;
    CArNode *m_pNext = nullptr;
    CObject *m_pOther = nullptr;
};
IMPLEMENT_SERIAL(CArNode, CObject, 1)

class CArSpecialNode : public CArNode {
    DECLARE_SERIAL(CArSpecialNode)
public:
    void Serialize(CArchive &ar) override
    {
        // The base part goes first in both directions, and the name follows everything the base
        // references pulled in.
        CArNode::Serialize(ar);
        if (ar.IsStoring())
            ar << m_name;
        else
            ar >> m_name;
    }
    CString m_name;
};
IMPLEMENT_SERIAL(CArSpecialNode, CArNode, 2)

// A versionable class that reads schemas 1 to 3 and refuses newer ones, as
// the program's classes do.
class CArLeaf : public CObject {
    DECLARE_SERIAL(CArLeaf)
public:
    CArLeaf() { GraphObjects().insert(this); }
    ~CArLeaf() override { GraphObjects().erase(this); }
    void Serialize(CArchive &ar) override
    {
        if (ar.IsStoring()) {
            ar << m_w;
            return;
        }
        // The schema comes from the archive, not from the class, and is kept so that tests can
        // check it. It must be known before any field is read.
        m_nSchemaRead = ar.GetObjectSchema();
        if (m_nSchemaRead > 3) AfxThrowArchiveException(CArchiveException::badSchema);
        // Schema 1 has no m_w in its data. Reading one anyway would eat the next two bytes, which
        // belong to whatever follows; m_w stays 0 instead.
        if (m_nSchemaRead >= 2) ar >> m_w;
    }
    WORD m_w = 0;
    UINT m_nSchemaRead = 0;
};
// The flag permits other schemas to reach Serialize. Only the number 3 goes into the archive, as
// the expected bytes below show.
IMPLEMENT_SERIAL(CArLeaf, CObject, VERSIONABLE_SCHEMA | 3)

// Dynamic but not serial: may never come out of an archive.
class CArDynamicOnly : public CObject {
    DECLARE_DYNCREATE(CArDynamicOnly)
};
IMPLEMENT_DYNCREATE(CArDynamicOnly, CObject)

// Knows which of its objects are alive, to see what a failed read leaves.
class CArTracked : public CObject {
    DECLARE_SERIAL(CArTracked)
public:
    CArTracked() { Live().insert(this); }
    ~CArTracked() override { Live().erase(this); }
    static std::set<CArTracked *> &Live()
    {
        static std::set<CArTracked *> live;
        return live;
    }
    // The tail after the reference is what matters here: an inner object is read completely before
    // the outer one gets its tail, so cutting bytes off the end can stop the read in either
    // object.
    void Serialize(CArchive &ar) override
    {
        if (ar.IsStoring()) {
            ar << m_value << m_pOther << m_tail;
        } else {
            CObject *pOther;
            ar >> m_value >> pOther;
            m_pOther = pOther;
            ar >> m_tail;
        }
    }
    int m_value = 0;
    CObject *m_pOther = nullptr;  // not owned
    int m_tail = 0;
};
IMPLEMENT_SERIAL(CArTracked, CObject, 1)

// Goes on when an object inside it cannot be read, as some readers of
// optional parts do.
class CArForgiving : public CObject {
    DECLARE_SERIAL(CArForgiving)
public:
    void Serialize(CArchive &ar) override
    {
        // Nothing is written, so archives holding this class are put together by hand in the test.
        if (ar.IsStoring()) return;
        try {
            ar >> m_pOptional;
        } catch (CArchiveException *e) {
            // MFC exceptions are caught by pointer and freed with Delete. The read then goes on
            // from wherever the failed object stopped.
            e->Delete();
        }
        ar >> m_pOther;
    }
    CObject *m_pOptional = nullptr;
    CObject *m_pOther = nullptr;
};
IMPLEMENT_SERIAL(CArForgiving, CObject, 1)

namespace {

// Short names for the fields of expected bytes.
Bytes W(WORD w) { return Bytes().Word(w); }
Bytes D(DWORD d) { return Bytes().Dword(d); }
Bytes NewClass(WORD schema, const char *name) { return Bytes().NewClass(schema, name); }

} // namespace

// Pins down the four kinds of tag: 0 for null, a new class with schema and name, 0x8000 plus the
// index for a class seen before, and a bare index for an object seen before. Classes and objects
// share one numbering from 1, so the second leaf is 0x8001 and the repeated first leaf is 2.
TEST(ArchiveForm, SmallGraphHasNullNewClassClassIndexAndObjectIndexTags)
{
    CArLeaf a, b;
    a.m_w = 0x1234;
    b.m_w = 0x5678;
    Bytes bytes = StoreArchive([&](CArchive &ar) {
        ar << static_cast<CObject *>(nullptr);
        ar << &a << &b << &a;
    });
    // Indexes: class CArLeaf 1, a 2, b 3.
    Bytes expected = Concat({ W(0), NewClass(3, "CArLeaf"), W(0x1234), W(0x8001), W(0x5678), W(2) });
    EXPECT_EQ(bytes, expected);

    LoadArchive(bytes, [](CArchive &ar) {
        CObject *pNull, *pA, *pB, *pA2;
        ar >> pNull >> pA >> pB >> pA2;
        EXPECT_EQ(pNull, nullptr);
        // Stops the lambda before the unchecked static_casts if the class is wrong.
        ASSERT_TRUE(pA->IsKindOf(RUNTIME_CLASS(CArLeaf)));
        EXPECT_EQ(static_cast<CArLeaf *>(pA)->m_w, 0x1234);
        EXPECT_EQ(static_cast<CArLeaf *>(pB)->m_w, 0x5678);
        EXPECT_EQ(static_cast<CArLeaf *>(pA)->m_nSchemaRead, 3u);
        EXPECT_EQ(pA2, pA);
        // pA2 is the same pointer as pA, so there are two objects to delete and not three.
        delete pA;
        delete pB;
    });
}

// A copy written and freed at once, then another made at the same address
// (a shared value each holder writes as its own): each is written whole,
// never as a reference to the one gone.
TEST(ArchiveForm, AnObjectDestroyedWhileStoringLeavesTheMapSoOneAtItsAddressIsNew)
{
    // Raw storage for placement new forces both copies to the same address, which the heap would
    // do only by chance.
    alignas(CArLeaf) unsigned char place[sizeof(CArLeaf)];
    CArLeaf kept;
    kept.m_w = 9;
    Bytes bytes = StoreArchive([&](CArchive &ar) {
        for (WORD w : { WORD(0x1111), WORD(0x2222) }) {
            auto *pCopy = new (place) CArLeaf;
            pCopy->m_w = w;
            ar << static_cast<CObject *>(pCopy);
            // The destructor runs while the archive is still open, and this must take the address
            // out of its map. The index 2 is still used up, so the next copy gets 3.
            pCopy->~CArLeaf();
        }
        ar << &kept << &kept;
    });
    // Indexes: class CArLeaf 1, the copies 2 and 3, kept 4.
    Bytes expected = Concat({ NewClass(3, "CArLeaf"), W(0x1111), W(0x8001), W(0x2222), W(0x8001), W(9), W(4) });
    EXPECT_EQ(bytes, expected);
}

TEST(ArchiveForm, SharedAndCyclicReferencesRoundTripAcrossClasses)
{
    CArNode first;
    CArSpecialNode second;
    CArLeaf shared;
    first.m_value = 1;
    second.m_value = -2;
    second.m_name = L"second";
    first.m_pNext = &second;
    second.m_pNext = &first;  // a cycle
    first.m_pOther = &shared;
    second.m_pOther = &shared;
    shared.m_w = 7;

    // Only the first node is written by hand; the second and the leaf are reached through its
    // pointers. The cycle ends because a node has its index before its own fields are written.
    Bytes bytes = StoreArchive([&](CArchive &ar) { ar << &first; });
    LoadArchive(bytes, [](CArchive &ar) {
        CArNode *pFirst;
        ar >> pFirst;
        ASSERT_NE(pFirst, nullptr);
        CArNode *pSecond = pFirst->m_pNext;
        ASSERT_TRUE(pSecond->IsKindOf(RUNTIME_CLASS(CArSpecialNode)));
        EXPECT_EQ(pFirst->m_value, 1);
        EXPECT_EQ(pSecond->m_value, -2);
        EXPECT_EQ(static_cast<CArSpecialNode *>(pSecond)->m_name, L"second");
        EXPECT_EQ(pSecond->m_pNext, pFirst);
        ASSERT_NE(pFirst->m_pOther, nullptr);
        EXPECT_EQ(pFirst->m_pOther, pSecond->m_pOther);
        EXPECT_EQ(static_cast<CArLeaf *>(pFirst->m_pOther)->m_w, 7);
        // The leaf hangs on both nodes but is deleted once, and before the node through which it
        // is reached.
        delete pFirst->m_pOther;
        delete pSecond;
        delete pFirst;
    });
}

// Word tags leave 15 bits for an index, and 0x7FFF is the escape that announces a double word. A
// leaf with index 0x7FFF or above therefore needs the long form, while new classes are written as
// before.
TEST(ArchiveForm, IndexesPast0x7FFEUseTheBigTags)
{
    // 0x8000 leaves take indexes 2 .. 0x8001 after their class (1).
    std::vector<CArLeaf> leaves(0x8000);
    for (size_t i = 0; i < leaves.size(); ++i) leaves[i].m_w = static_cast<WORD>(i);
    CArNode node1, node2;
    Bytes bytes = StoreArchive([&](CArchive &ar) {
        for (CArLeaf &leaf : leaves) ar << &leaf;
        ar << &leaves[0] << &leaves.back();
        ar << &node1 << &node2;  // CArNode gets class index 0x8002, node1 0x8003
    });
    // The first leaf, index 2, still fits a word. The last, 0x8001, needs the escape, and the
    // class index 0x8002 gets the top bit of the double word: 0x80000000 + 0x8002 = 0x80008002.
    Bytes tail = Concat({ W(2), W(0x7FFF), D(0x8001),                          // object references
                          NewClass(1, "CArNode"), D(0), W(0), W(0),             // node1
                          W(0x7FFF), D(0x80008002), D(0), W(0), W(0) });        // node2: big class tag
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_EQ(Bytes(bytes.end() - static_cast<long>(tail.size()), bytes.end()), tail);
    // The leaf with index 0x7FFF is the first one written after the escape.
    LoadArchive(bytes, [&](CArchive &ar) {
        std::vector<CObject *> read(leaves.size());
        for (CObject *&p : read) ar >> p;
        CObject *pFirstAgain, *pLastAgain, *pNode1, *pNode2;
        ar >> pFirstAgain >> pLastAgain >> pNode1 >> pNode2;
        EXPECT_EQ(pFirstAgain, read.front());
        EXPECT_EQ(pLastAgain, read.back());
        // Index 0x7FFF belongs to element 0x7FFF - 2 = 0x7FFD, whose m_w was set to its own
        // position.
        EXPECT_EQ(static_cast<CArLeaf *>(read[0x7FFD])->m_w, 0x7FFD);
        EXPECT_TRUE(pNode2->IsKindOf(RUNTIME_CLASS(CArNode)));
        for (CObject *p : read) delete p;
        delete pNode1;
        delete pNode2;
    });
}

// LONG and int take four bytes, wchar_t two, and char and bool one, whatever the widths of the
// host. The values are chosen so that their bytes differ or carry a sign, which shows up swapped
// bytes and missing sign extension.
TEST(ArchiveForm, ValuesAreLittleEndianWithWindowsWidths)
{
    Bytes bytes = StoreArchive([](CArchive &ar) {
        ar << static_cast<BYTE>(0x01) << static_cast<WORD>(0x0203) << static_cast<LONG>(-2) << static_cast<DWORD>(0x04050607);
        ar << 1.5f << -2.0 << static_cast<LONGLONG>(-3) << static_cast<ULONGLONG>(0x0102030405060708ULL);
        ar << 7 << 8u << static_cast<short>(-1) << 'c' << L'\x20AC' << true;
        POINT pt = { 1, -1 };
        ar << pt;
    });
    Bytes expected = Concat({ { 0x01 }, W(0x0203), D(0xFFFFFFFE), D(0x04050607),
                              D(0x3FC00000), { 0, 0, 0, 0, 0, 0, 0, 0xC0 }, { 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF },
                              { 8, 7, 6, 5, 4, 3, 2, 1 }, D(7), D(8), W(0xFFFF), { 'c' }, W(0x20AC), { 1 }, D(1), D(0xFFFFFFFF) });
    EXPECT_EQ(bytes, expected);
    LoadArchive(bytes, [](CArchive &ar) {
        BYTE by; WORD w; LONG l; DWORD dw; float f; double d; LONGLONG ll; ULONGLONG ull;
        int i; unsigned u; short s; char c; wchar_t wc; bool b; POINT pt;
        ar >> by >> w >> l >> dw >> f >> d >> ll >> ull >> i >> u >> s >> c >> wc >> b >> pt;
        EXPECT_EQ(by, 1); EXPECT_EQ(w, 0x0203); EXPECT_EQ(l, -2); EXPECT_EQ(dw, 0x04050607u);
        EXPECT_EQ(f, 1.5f); EXPECT_EQ(d, -2.0); EXPECT_EQ(ll, -3); EXPECT_EQ(ull, 0x0102030405060708ULL);
        EXPECT_EQ(i, 7); EXPECT_EQ(u, 8u); EXPECT_EQ(s, -1); EXPECT_EQ(c, 'c'); EXPECT_EQ(wc, L'\x20AC'); EXPECT_TRUE(b);
        EXPECT_EQ(pt.x, 1); EXPECT_EQ(pt.y, -1);
        // Nothing may be left over; a type read with the wrong width would leave bytes behind or
        // run short.
        EXPECT_TRUE(ar.IsBufferEmpty());
    });
}

// --------------------------------------------------------------------------
// Strings

TEST(ArchiveStrings, WideStringIsUtf16WithTheUnicodeMarker)
{
    CString text(L"A\u00E9\u20AC\U0001D11E");  // the last one past the BMP
    Bytes bytes = StoreArchive([&](CArchive &ar) { ar << text; });
    // FF FE FF marks wide text, and the length 05 counts UTF-16 units: the last character takes
    // the pair D834 DD1E.
    Bytes expected = { 0xFF, 0xFE, 0xFF, 0x05, 0x41, 0x00, 0xE9, 0x00, 0xAC, 0x20, 0x34, 0xD8, 0x1E, 0xDD };
    EXPECT_EQ(bytes, expected);
    LoadArchive(bytes, [&](CArchive &ar) {
        CString back;
        ar >> back;
        EXPECT_EQ(back, text);
        // In memory that character is one wchar_t, so the length is 4 though the archive says 5.
        EXPECT_EQ(back.GetLength(), 4);
    });
}

TEST(ArchiveStrings, LengthPrefixesForEachSize)
{
    // Up to 254 the length is one byte. FF announces a word, and a word FFFF announces a double
    // word, so 255 and 0xFFFE are the first lengths that need the next size. Wide text puts its
    // marker before the same scheme: 300 is FF 2C 01.
    struct Case {
        int length;
        bool wide;
        Bytes prefix;
    } cases[] = {
        { 0, false, { 0x00 } },
        { 254, false, { 0xFE } },
        { 255, false, { 0xFF, 0xFF, 0x00 } },
        { 0xFFFD, false, { 0xFF, 0xFD, 0xFF } },
        { 0xFFFE, false, { 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00 } },
        { 0, true, { 0xFF, 0xFE, 0xFF, 0x00 } },
        { 300, true, { 0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01 } },
        { 0x10000, true, { 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << (c.wide ? " wide" : " 8-bit"));
        Bytes bytes = c.wide ? StoreArchive([&](CArchive &ar) { ar << CStringW(L'x', c.length); })
                             : StoreArchive([&](CArchive &ar) { ar << CStringA('x', c.length); });
        // Checked with ASSERT because the slice on the next line needs at least the prefix to be
        // there.
        ASSERT_EQ(bytes.size(), c.prefix.size() + static_cast<size_t>(c.length) * (c.wide ? 2 : 1));
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(c.prefix.size())), c.prefix);
        // Either form reads into either string type.
        LoadArchive(bytes, [&](CArchive &ar) {
            CStringW w;
            ar >> w;
            EXPECT_EQ(w, CStringW(L'x', c.length));
        });
        LoadArchive(bytes, [&](CArchive &ar) {
            CStringA a;
            ar >> a;
            EXPECT_EQ(a, CStringA('x', c.length));
        });
    }
}

TEST(ArchiveStrings, EightBitFormReadsThroughTheAnsiCodePage)
{
    // Byte 0x80 becomes the euro sign, so the bytes pass through a code page and are not simply
    // widened to characters of the same number.
    Bytes bytes = { 0x04, 'A', 0xE9, 0x80, 'x' };
    LoadArchive(bytes, [](CArchive &ar) {
        CString s;
        ar >> s;
        EXPECT_EQ(s, L"A\u00E9\u20ACx");
    });
    // Wide text into an 8-bit string: characters outside the code page become '?'.
    Bytes wide = StoreArchive([](CArchive &ar) { ar << CString(L"\u00E9\u4E2D"); });
    LoadArchive(wide, [](CArchive &ar) {
        CStringA a;
        ar >> a;
        EXPECT_EQ(a, "\xE9?");
    });
}

TEST(ArchiveStrings, TextLinesAreUtf16)
{
    Bytes bytes = StoreArchive([](CArchive &ar) { ar.WriteString(L"one\r\ntw\u00F6\nlast"); });
    // 5 + 4 + 4 characters at two bytes each, with no marker, length or terminator.
    EXPECT_EQ(bytes.size(), 13u * 2);
    LoadArchive(bytes, [](CArchive &ar) {
        CString line;
        EXPECT_TRUE(ar.ReadString(line));
        EXPECT_EQ(line, L"one");
        EXPECT_TRUE(ar.ReadString(line));
        EXPECT_EQ(line, L"tw\u00F6");
        EXPECT_TRUE(ar.ReadString(line));
        EXPECT_EQ(line, L"last");
        // A last line without a line end still counts as read; only the call after it reports the
        // end.
        EXPECT_FALSE(ar.ReadString(line));
    });
}

// --------------------------------------------------------------------------
// Schemas

TEST(ArchiveSchema, NonVersionableClassRefusesAnotherSchema)
{
    // CArNode is schema 1; the data says 2.
    Bytes bytes = Concat({ NewClass(2, "CArNode"), D(0), W(0), W(0) });
    // The schema is checked from the class tag alone, so the well-formed node after it makes no
    // difference.
    EXPECT_EQ(ArchiveCause([&] { LoadArchive(bytes, [](CArchive &ar) { CObject *p; ar >> p; }); }), CArchiveException::badSchema);
}

TEST(ArchiveSchema, VersionableClassSeesTheStoredSchema)
{
    struct Case {
        WORD stored;
        int cause;
        UINT schemaSeen;
    } cases[] = {
        { 1, -1, 1 },                           // older: read its way
        { 3, -1, 3 },
        { 7, CArchiveException::badSchema, 0 },  // newer: the class refuses it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // The body must match what CArLeaf reads for that schema: nothing for 1, one word from 2
        // on. Otherwise the second object's tag would be looked for in the wrong place.
        Bytes leaf = c.stored >= 2 ? W(9) : Bytes();
        // Two objects, the second through the class index: both see the stored schema.
        Bytes bytes = Concat({ NewClass(c.stored, "CArLeaf"), leaf, W(0x8001), leaf });
        UINT seen[2] = {};
        int cause = ArchiveCause([&] {
            LoadArchive(bytes, [&](CArchive &ar) {
                std::unique_ptr<CObject> p1(ar.ReadObject(nullptr));
                std::unique_ptr<CObject> p2(ar.ReadObject(nullptr));
                // For the refused schema this is not reached, since the first ReadObject throws;
                // seen is therefore compared only when no cause is expected.
                seen[0] = static_cast<CArLeaf *>(p1.get())->m_nSchemaRead;
                seen[1] = static_cast<CArLeaf *>(p2.get())->m_nSchemaRead;
            });
        });
        EXPECT_EQ(cause, c.cause);
        if (c.cause == -1) {
            EXPECT_EQ(seen[0], c.schemaSeen);
            EXPECT_EQ(seen[1], c.schemaSeen);
        }
    }
}

// --------------------------------------------------------------------------
// Damaged data

TEST(ArchiveDamage, BadDataRaisesTheMatchingCause)
{
    // Each row damages one thing, so the cause can be tied to it. Rows with a leaf first need that
    // object to give the later tag something to point at: 0x8002 names object 2 as a class, and 1
    // names the class as an object.
    struct Case {
        const char *what;
        Bytes bytes;
        int cause;
    } cases[] = {
        { "empty", {}, CArchiveException::endOfFile },
        { "half a tag", { 0xFF }, CArchiveException::endOfFile },
        { "name cut short", Concat({ W(0xFFFF), W(1), W(7), Ascii("CArN") }), CArchiveException::endOfFile },
        { "object index never given", W(5), CArchiveException::badIndex },
        { "class index never given", W(0x8005), CArchiveException::badIndex },
        { "class index that is an object", Concat({ NewClass(3, "CArLeaf"), W(1), W(0x8002) }), CArchiveException::badIndex },
        { "object index that is a class", Concat({ NewClass(3, "CArLeaf"), W(1), W(1) }), CArchiveException::badIndex },
        { "big object index", Concat({ W(0x7FFF), D(0x7FFFFFFF) }), CArchiveException::badIndex },
        { "big class index", Concat({ W(0x7FFF), D(0xFFFFFFFF) }), CArchiveException::badIndex },
        { "unknown class", NewClass(1, "CNoSuchClass"), CArchiveException::badClass },
        { "name of 64 bytes", NewClass(1, std::string(64, 'C').c_str()), CArchiveException::badClass },
        { "class that is not serial", NewClass(0xFFFF, "CArDynamicOnly"), CArchiveException::badClass },
        { "zero byte in the name", Concat({ W(0xFFFF), W(1), W(3), { 'C', 0, 'x' } }), CArchiveException::badClass },
        { "object data missing", NewClass(1, "CArNode"), CArchiveException::endOfFile },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ArchiveCause([&] {
                      LoadArchive(c.bytes, [](CArchive &ar) {
                          std::unique_ptr<CObject> p(ar.ReadObject(nullptr));
                          CObject *p2 = ar.ReadObject(nullptr);
                          // A damaged tag may name the first object again, and p already owns that
                          // one.
                          if (p2 != p.get()) delete p2;
                      });
                  }),
                  c.cause);
    }
}

TEST(ArchiveDamage, APartlyReadObjectIsDeletedUnlessSomethingMayHoldIt)
{
    // parent -> child -> back to parent; each with a tail after its reference.
    CArTracked parent, child;
    parent.m_value = 1;
    child.m_value = 2;
    parent.m_pOther = &child;
    child.m_pOther = &parent;
    const Bytes whole = StoreArchive([&](CArchive &ar) { ar << &parent; });
    const size_t liveBefore = CArTracked::Live().size();
    // Cuts bytes off the end of the stored pair, loads it, and returns the tracked objects still
    // alive apart from the two originals on the stack. The caller must delete these.
    auto loadCut = [&](size_t cut) {
        Bytes bytes(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(cut));
        int cause = ArchiveCause([&] { LoadArchive(bytes, [](CArchive &ar) { ar.ReadObject(nullptr); }); });
        EXPECT_EQ(cause, CArchiveException::endOfFile);
        std::set<CArTracked *> left;
        for (CArTracked *p : CArTracked::Live())
            if (p != &parent && p != &child) left.insert(p);
        return left;
    };

    // Only the child's tail is missing. The child was never given out: it
    // goes. The parent was, to the child, and stays.
    std::set<CArTracked *> left = loadCut(4 + 4);
    // The last eight bytes are the child's tail and then the parent's, so the child fails first
    // and its exception passes through the parent's Serialize as well.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ((*left.begin())->m_value, 1);
    delete *left.begin();

    // The parent's tail is missing: the complete child holds the parent, and
    // both stay, intact.
    left = loadCut(4);
    ASSERT_EQ(left.size(), 2u);
    for (CArTracked *p : left) {
        ASSERT_NE(p->m_pOther, nullptr);
        if (p->m_value == 2) {
            // From child to parent and back must lead to the same child, because the parent had
            // stored its pointer before its tail failed.
            EXPECT_EQ(static_cast<CArTracked *>(p->m_pOther)->m_pOther, p);
        }
    }
    for (CArTracked *p : left) delete p;

    // A single object cut short is deleted.
    CArTracked alone;
    Bytes single = StoreArchive([&](CArchive &ar) { ar << &alone; });
    // One byte fewer is enough: the tail can no longer be read whole.
    single.pop_back();
    EXPECT_EQ(ArchiveCause([&] { LoadArchive(single, [](CArchive &ar) { ar.ReadObject(nullptr); }); }),
              CArchiveException::endOfFile);
    // The one more is alone itself, which still lives on the stack.
    EXPECT_EQ(CArTracked::Live().size(), liveBefore + 1);
}

TEST(ArchiveDamage, AReferenceToADeletedPartlyReadObjectIsABadIndex)
{
    // CArForgiving (class 1, object 2) reads a CArLeaf of a schema it refuses
    // (class 3, object 4), goes on, and then refers to object 4.
    Bytes bytes = Concat({ NewClass(1, "CArForgiving"), NewClass(4, "CArLeaf"), W(4) });
    // The leaf gets no body because its schema 4 is refused before m_w is read. The next word is
    // therefore the 4 that CArForgiving reads as a reference to the object just removed.
    EXPECT_EQ(ArchiveCause([&] { LoadArchive(bytes, [](CArchive &ar) { ar.ReadObject(nullptr); }); }),
              CArchiveException::badIndex);
}

TEST(ArchiveDamage, AReferenceToAnObjectDestroyedSinceItWasReadIsABadIndex)
{
    // A reader may drop an object it has read (an empty one, a copy it no
    // longer needs) while the archive goes on; a later reference to it must
    // not hand out the dead object, whatever class is asked for.
    CArLeaf leaf;
    CArNode node;
    const Bytes bytes = StoreArchive([&](CArchive &ar) { ar << &leaf << &node << &leaf; });
    // The dead object must be noticed before its class is compared, so asking for the wrong class
    // also gives badIndex and not badClass.
    const CRuntimeClass *asked[] = { nullptr, RUNTIME_CLASS(CArLeaf), RUNTIME_CLASS(CArNode) };
    for (const CRuntimeClass *pClass : asked) {
        SCOPED_TRACE(pClass ? pClass->m_lpszClassName : "any class");
        EXPECT_EQ(ArchiveCause([&] {
                      LoadArchive(bytes, [&](CArchive &ar) {
                          delete ar.ReadObject(nullptr);
                          // A new object may take the dead one's address.
                          std::unique_ptr<CObject> other(ar.ReadObject(nullptr));
                          // By now the first leaf is gone and the third tag in the data still
                          // names its index.
                          ar.ReadObject(pClass);
                      });
                  }),
                  CArchiveException::badIndex);
    }

    // The same for objects the program mapped itself. Each archive loading
    // on the thread forgets the object, and only that one.
    const Bytes tags = Concat({ W(2), W(1) });
    CMemFile firstFile(const_cast<BYTE *>(tags.data()), static_cast<UINT>(tags.size()));
    CMemFile secondFile(const_cast<BYTE *>(tags.data()), static_cast<UINT>(tags.size()));
    // Held by pointer so that the first archive can be destroyed before the second, against the
    // order of their creation.
    auto first = std::make_unique<CArchive>(&firstFile, CArchive::load);
    auto second = std::make_unique<CArchive>(&secondFile, CArchive::load);
    auto dropped = std::make_unique<CArLeaf>();
    CArLeaf kept;
    // Mapping hands out indexes from 1. The two archives map in opposite order, so in the second
    // one kept is 1 and dropped is 2, matching the tags 2 and 1 in the data.
    first->MapObject(dropped.get());
    first->MapObject(&kept);
    second->MapObject(&kept);
    second->MapObject(dropped.get());
    // The object dies while both archives know it, and each has to forget it.
    dropped.reset();
    // Closed out of order, the other archive still forgets what dies.
    first.reset();
    // A new object may take the dead one's address; it is not what was mapped.
    auto reborn = std::make_unique<CArLeaf>();
    EXPECT_EQ(ArchiveCause([&] { second->ReadObject(nullptr); }), CArchiveException::badIndex);
    // The failed read has used up only its own tag, and forgetting one object must not shift or
    // clear the entries of others.
    EXPECT_EQ(second->ReadObject(nullptr), &kept);
}

TEST(ArchiveDamage, OnlyAnObjectReadOnceAndNamedByNoOtherReferenceIsUnshared)
{
    // A reader that adopts or drops what it reads may free only an object
    // this archive made for it; data naming an earlier object again gives
    // that object to a second holder.
    CArLeaf first, second;
    const Bytes bytes = StoreArchive([&](CArchive &ar) { ar << &first << &second << &first; });
    LoadArchive(bytes, [](CArchive &ar) {
        std::unique_ptr<CObject> pFirst(ar.ReadObject(nullptr));
        EXPECT_TRUE(ar.IsUnsharedRead(pFirst.get()));
        std::unique_ptr<CObject> pSecond(ar.ReadObject(nullptr));
        EXPECT_TRUE(ar.IsUnsharedRead(pSecond.get()));
        CObject *pAgain = ar.ReadObject(nullptr);
        EXPECT_EQ(pAgain, pFirst.get());
        // The third tag is a reference back to the first object, so it now has two holders and
        // neither may assume it can be freed alone. The second object keeps its status.
        EXPECT_FALSE(ar.IsUnsharedRead(pAgain));
        EXPECT_TRUE(ar.IsUnsharedRead(pSecond.get()));
        EXPECT_FALSE(ar.IsUnsharedRead(nullptr));
    });

    // Objects the program mapped itself, and objects of no archive, are
    // never the reader's.
    const Bytes tags = Concat({ W(1) });
    CMemFile file(const_cast<BYTE *>(tags.data()), static_cast<UINT>(tags.size()));
    CArchive ar(&file, CArchive::load);
    CArLeaf mapped, stranger;
    ar.MapObject(&mapped);
    EXPECT_FALSE(ar.IsUnsharedRead(&mapped));
    EXPECT_FALSE(ar.IsUnsharedRead(&stranger));
}

TEST(ArchiveDamage, ObjectOfAnotherClassThanAskedIsBadClass)
{
    CArLeaf leaf;
    Bytes bytes = StoreArchive([&](CArchive &ar) { ar << &leaf << &leaf; });
    // A new object of the wrong class, and a reference to one.
    EXPECT_EQ(ArchiveCause([&] { LoadArchive(bytes, [](CArchive &ar) { ar.ReadObject(RUNTIME_CLASS(CArNode)); }); }),
              CArchiveException::badClass);
    // Here the first read succeeds, and the reference to the same leaf is then asked for as a
    // CArNode. The class has to be checked for references too, not just for newly made objects.
    EXPECT_EQ(ArchiveCause([&] {
                  LoadArchive(bytes, [](CArchive &ar) {
                      CObject *p = ar.ReadObject(RUNTIME_CLASS(CArLeaf));
                      std::unique_ptr<CObject> owner(p);
                      ar.ReadObject(RUNTIME_CLASS(CArNode));
                  });
              }),
              CArchiveException::badClass);
}

TEST(ArchiveDamage, AClassTheFilterRefusesIsBadClassBeforeAnythingIsMade)
{
    CArTracked outer;
    CArTracked inner;
    outer.m_pOther = &inner;
    Bytes bytes = StoreArchive([&](CArchive &ar) { ar << &outer; });
    // Only CArLeaf may be made: not even the outer object is constructed.
    const size_t live = CArTracked::Live().size();
    // The filter is asked before the object is constructed, so the number of live objects cannot
    // have changed even for a moment.
    EXPECT_EQ(ArchiveCause([&] {
                  LoadArchive(bytes, [&](CArchive &ar) {
                      ar.SetClassFilter([](const CRuntimeClass *p) -> BOOL { return p == RUNTIME_CLASS(CArLeaf); });
                      ar.ReadObject(nullptr);
                      EXPECT_EQ(CArTracked::Live().size(), live);
                  });
              }),
              CArchiveException::badClass);
    EXPECT_EQ(CArTracked::Live().size(), live);
    // A filter that takes the class reads both.
    LoadArchive(bytes, [](CArchive &ar) {
        ar.SetClassFilter([](const CRuntimeClass *p) -> BOOL { return p == RUNTIME_CLASS(CArTracked); });
        std::unique_ptr<CObject> read(ar.ReadObject(nullptr));
        auto *pTracked = dynamic_cast<CArTracked *>(read.get());
        ASSERT_NE(pTracked, nullptr);
        // The inner object is not owned by the outer one and has to be freed separately.
        delete pTracked->m_pOther;
    });
}

TEST(ArchiveDamage, HugeLengthsAndCountsEndTheFileInsteadOfAllocating)
{
    // The length field is 0x7FFFFFF0 with two bytes of text behind it. It must end as endOfFile,
    // not as a failed allocation of two gigabytes.
    Bytes hugeString = { 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F, 'a', 'b' };
    EXPECT_EQ(ArchiveCause([&] { LoadArchive(hugeString, [](CArchive &ar) { CStringA s; ar >> s; }); }), CArchiveException::endOfFile);
    Bytes hugeWide = { 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F, 'a', 0 };
    EXPECT_EQ(ArchiveCause([&] { LoadArchive(hugeWide, [](CArchive &ar) { CString s; ar >> s; }); }), CArchiveException::endOfFile);
    // After the escape word the count is 0x7FFFFFFF and three bytes remain. The plain count 3 with
    // three bytes left, tried last, is accepted.
    Bytes hugeCount = Concat({ W(0xFFFF), D(0x7FFFFFFF), { 1, 2, 3 } });
    EXPECT_EQ(ArchiveCause([&] { LoadArchive(hugeCount, [](CArchive &ar) { ar.ReadCount(); }); }), CArchiveException::endOfFile);
    LoadArchive(Concat({ W(3), { 1, 2, 3 } }), [](CArchive &ar) { EXPECT_EQ(ar.ReadCount(), 3u); });
}

TEST(ArchiveDamage, MutatedArchivesNeverCrash)
{
    CArNode first;
    CArSpecialNode second;
    CArLeaf leaf;
    first.m_pNext = &second;
    second.m_pNext = &first;
    first.m_pOther = &leaf;
    second.m_name = L"na\u00EFve \U0001F600";
    Bytes valid = StoreArchive([&](CArchive &ar) {
        ar << &first << &leaf;
        ar << CString(L"tail") << CStringA("8-bit");
    });

    // Remembers what existed before loading, so that the clean-up in each round spares the
    // originals on the stack.
    const std::set<CObject *> before = GraphObjects();
    // A fixed seed repeats the same damage on each run, so a failing round can be found again.
    std::mt19937 rng(20240611);
    int failures = 0, successes = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes data = valid;
        int edits = 1 + static_cast<int>(rng() % 4);
        // Positions are drawn anew each time and may repeat, so a round changes from one to four
        // bytes at most, and a byte may get its old value back.
        for (int k = 0; k < edits; ++k) data[rng() % data.size()] = static_cast<BYTE>(rng());
        // Every fifth round is also cut to a random length, possibly zero.
        if (round % 5 == 0) data.resize(rng() % data.size());
        std::vector<CObject *> loaded;
        int cause = ArchiveCause([&] {
            LoadArchive(data, [&](CArchive &ar) {
                loaded.push_back(ar.ReadObject(RUNTIME_CLASS(CArNode)));
                loaded.push_back(ar.ReadObject(nullptr));
                CString s;
                CStringA a;
                ar >> s >> a;
            });
        });
        (cause == -1 ? successes : failures)++;
        EXPECT_NE(cause, -2);  // only archive exceptions
        // The pointers are gathered first because each delete removes its object from the very set
        // being walked, which would break the loop.
        std::vector<CObject *> made;
        for (CObject *p : GraphObjects())
            if (!before.count(p)) made.push_back(p);
        for (CObject *p : made) delete p;
    }
    EXPECT_GT(failures, 0);
}

TEST(ArchiveDamage, WrongDirectionRaisesReadOnlyOrWriteOnly)
{
    // The cause describes the archive and not the attempt: writing to a loading archive is
    // readOnly, and reading from a storing one is writeOnly.
    EXPECT_EQ(ArchiveCause([] { LoadArchive(Bytes{ 1, 2 }, [](CArchive &ar) { ar << static_cast<WORD>(1); }); }), CArchiveException::readOnly);
    EXPECT_EQ(ArchiveCause([] { LoadArchive(Bytes{ 1, 2 }, [](CArchive &ar) { ar.WriteObject(nullptr); }); }), CArchiveException::readOnly);
    EXPECT_EQ(ArchiveCause([] { StoreArchive([](CArchive &ar) { WORD w; ar >> w; }); }), CArchiveException::writeOnly);
    EXPECT_EQ(ArchiveCause([] { StoreArchive([](CArchive &ar) { ar.ReadObject(nullptr); }); }), CArchiveException::writeOnly);
}

// --------------------------------------------------------------------------
// Buffering

TEST(ArchiveBuffer, SmallBuffersAndRawBlocksGiveTheSameBytes)
{
    Bytes block(1000);
    // Multiplying by 7 makes neighbouring 16-byte pieces differ, so a piece lost, doubled or moved
    // at a buffer edge shows in the comparison.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<BYTE>(i * 7);
    auto write = [&](CArchive &ar) {
        ar << static_cast<DWORD>(0xAABBCCDD);
        ar.Write(block.data(), static_cast<UINT>(block.size()));
        ar << CString(L"after");
    };
    // The block of 1000 bytes fits into the large buffer but not into the one of 16, so the two
    // runs take it through differently and must still agree.
    Bytes big = StoreArchive(write, 4096), small = StoreArchive(write, 16);
    EXPECT_EQ(big, small);
    LoadArchive(small, [&](CArchive &ar) {
        DWORD dw;
        ar >> dw;
        Bytes back(block.size());
        EXPECT_EQ(ar.Read(back.data(), static_cast<UINT>(back.size())), back.size());
        EXPECT_EQ(back, block);
        CString s;
        ar >> s;
        EXPECT_EQ(s, L"after");
        BYTE rest[4];
        // At the end a raw Read returns a short count, here 0, where reading a typed value would
        // throw.
        EXPECT_EQ(ar.Read(rest, 4), 0u);
    }, 16);
}

TEST(ArchiveBuffer, CloseAfterLoadingLeavesTheFileAfterWhatWasRead)
{
    CMemFile file;
    file.Write("\x01\x02\x03\x04\x05\x06", 6);
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        WORD w;
        ar >> w;
        ar.Close();
    }
    // The archive may have read all six bytes ahead into its buffer. Close has to move the file
    // back to just after the word, so that other code can carry on from there.
    EXPECT_EQ(file.GetPosition(), 2u);
}

// --------------------------------------------------------------------------
// Run-time classes

TEST(RuntimeClass, ClassesAreFoundByTheirLiteralNames)
{
    EXPECT_EQ(CRuntimeClass::FromName("CArNode"), RUNTIME_CLASS(CArNode));
    EXPECT_EQ(CRuntimeClass::FromName(L"CArSpecialNode"), RUNTIME_CLASS(CArSpecialNode));
    EXPECT_EQ(CRuntimeClass::FromName("CObject"), RUNTIME_CLASS(CObject));
    EXPECT_EQ(CRuntimeClass::FromName("CMemFile"), RUNTIME_CLASS(CMemFile));
    // The lookup respects upper and lower case.
    EXPECT_EQ(CRuntimeClass::FromName("carnode"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(static_cast<LPCSTR>(nullptr)), nullptr);

    std::unique_ptr<CObject> p(CRuntimeClass::CreateObject("CArSpecialNode"));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CArNode)));
    EXPECT_FALSE(p->IsKindOf(RUNTIME_CLASS(CArLeaf)));
    EXPECT_TRUE(p->IsSerializable());
    EXPECT_NE(DYNAMIC_DOWNCAST(CArNode, p.get()), nullptr);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CArLeaf, p.get()), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CArSpecialNode)->m_pBaseClass, RUNTIME_CLASS(CArNode));
    EXPECT_STREQ(p->GetRuntimeClass()->m_lpszClassName, "CArSpecialNode");
    // The runtime class keeps the flag together with the number, while the archive gets the number
    // alone.
    EXPECT_EQ(RUNTIME_CLASS(CArLeaf)->m_wSchema, VERSIONABLE_SCHEMA | 3);
    // Dynamic-only classes are created but are not serial; plain ones are not created.
    EXPECT_FALSE(RUNTIME_CLASS(CArDynamicOnly)->IsSerializable());
    // CFile supports run-time type checks but not creation by name.
    EXPECT_EQ(CRuntimeClass::CreateObject("CFile"), nullptr);
}

// Loading a shared module registers its classes by name, and unloading must take them out again. A
// class left behind would point into memory that is no longer mapped.
TEST(RuntimeClass, ClassesOfAModuleComeAndGoWithIt)
{
    ASSERT_EQ(CRuntimeClass::FromName("CModuleShape"), nullptr);
    void *hModule = dlopen(VN_MFC_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(hModule, nullptr) << dlerror();
    auto sides = reinterpret_cast<int (*)(const CObject *)>(dlsym(hModule, "ModuleShapeSides"));
    ASSERT_NE(sides, nullptr);
    CRuntimeClass *pClass = CRuntimeClass::FromName("CModuleShape");
    ASSERT_NE(pClass, nullptr);

    CObject *pShape = pClass->CreateObject();
    Bytes bytes = StoreArchive([&](CArchive &ar) { ar << pShape << pShape; });
    LoadArchive(bytes, [&](CArchive &ar) {
        CObject *p1, *p2;
        ar >> p1 >> p2;
        EXPECT_EQ(p1, p2);
        EXPECT_EQ(sides(p1), 5);
        delete p1;
    });
    // Must come before dlclose, because the object's destructor and virtual table are part of the
    // module.
    delete pShape;

    dlclose(hModule);
    EXPECT_EQ(CRuntimeClass::FromName("CModuleShape"), nullptr);
    // The same bytes that loaded a moment ago now name an unknown class.
    EXPECT_EQ(ArchiveCause([&] { LoadArchive(bytes, [](CArchive &ar) { ar.ReadObject(nullptr); }); }), CArchiveException::badClass);
}
