// Shared persistent objects in archives: the engine's reference form, objects in
// MFC's own object format, class factories, and damaged data.
#include "engine/formats/AudioStreamInfo.h"
#include "engine/audio/Gain.h"
#include "engine/archive/PersistRef.h"
#include "engine/time/TimeXForm.h"
#include "engine/time/TRange.h"

#include <TestSupport/ArchiveBytes.h>

#include <Kernel/FactoryMap.h>
#include <Kernel/PtrMap.h>
#include <Kernel/PtrMapsSession.h>
#include <Kernel/RefCount.h>

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <typeinfo>

using namespace QuarnAV;
using namespace TestSupport;

namespace PersistTest {

// A node of a graph that shares and loops: reference counted, with two links.
class CNode : public CPersist, public Kernel::CRefCount
{
public:
    CNode() = default;
    explicit CNode(LONG value) : m_value(value) {}

    void Serialize(CArchive& ar) override
    {
        // The order is schema, value, left, right. Storing a link serializes the node behind it in
        // place, so a graph is written depth first, left before right. A graph with a loop needs a
        // session, where a node met again becomes a number and the walk ends.
        SerializeSchema(ar, 10);
        if (ar.IsStoring())
            ar << m_value << m_left << m_right;
        else
            ar >> m_value >> m_left >> m_right;
    }

    LONG m_value { 0 };
    // The links are counted references. Nodes in a loop keep one another alive, so a test has to
    // call Unlink before it lets go of such a graph.
    Kernel::CPtr<CNode> m_left;
    Kernel::CPtr<CNode> m_right;
};

// An MFC serial class that is persistent too: found by its run-time class name.
class CSerialProbe : public CObject, public CPersist
{
    DECLARE_SERIAL(CSerialProbe)

public:
    // There is no schema number in this body: it is the eight bytes of one double.
    void Serialize(CArchive& ar) override { SerializeDouble(ar, m_value); }
    double m_value { 0.0 };
};
IMPLEMENT_SERIAL(CSerialProbe, CObject, 1)

} // namespace PersistTest

// This text is what archives carry as the class name. It must agree with kNodeName and with the
// length 0x18 (24 characters) that the hand-written chains use.
DECLARE_PERSIST_TYPENAME(PersistTest::CNode, "class PersistTest::CNode")

using PersistTest::CNode;

namespace {

// Registration runs as the initialiser of a global, so the factory exists before the first test
// body asks for a node by name.
const bool g_nodeRegistered = RegisterFactoryByTypeName<CNode>();

const std::string kGainName = TextHex("class QuarnAV::CGain");
const std::string kNodeName = TextHex("class PersistTest::CNode");

// Objects the readers made that nothing reference-counted holds.
class COwned
{
public:
    ~COwned()
    {
        // The set holds an object once even if several slots pointed to it, so an object shared by
        // number is not deleted twice.
        for (CPersist* object : m_objects)
            delete object;
    }
    template <class T>
    T*& operator()(T*& object)
    {
        // At this point the pointer has not been loaded yet. The slot keeps a reference to the
        // variable and looks at its value in Collect, so the variable must still be alive then.
        // Returning the same reference lets the call stand inside a chain of >>.
        m_slots.push_back([&object, this] {
            if (object)
                m_objects.insert(object);
        });
        return object;
    }
    // Call this once the load has ended, also when it raised an exception, since earlier
    // references may already have produced objects. Without it the destructor has nothing to
    // delete. Slots still null are skipped.
    void Collect()
    {
        for (auto& slot : m_slots)
            slot();
    }

private:
    std::vector<std::function<void()>> m_slots;
    std::set<CPersist*> m_objects;
};

// Breaks the loops of a loaded graph so that it can go.
void Unlink(CNode* node, std::set<CNode*>& seen)
{
    // A node already in the set ends the recursion, which is what stops it on a loop.
    if (!node || !seen.insert(node).second)
        return;
    // The local references keep both neighbours alive while the node's links are reset. Without
    // them a reset could destroy a node that the recursion is about to visit.
    Kernel::CPtr<CNode> left = node->m_left, right = node->m_right;
    node->m_left.Reset();
    node->m_right.Reset();
    Unlink(left, seen);
    Unlink(right, seen);
}

void Unlink(CNode* node)
{
    // The caller must still hold a reference to the top node, as only a plain pointer is passed
    // in.
    std::set<CNode*> seen;
    Unlink(node, seen);
}

} // namespace

TEST(PersistRef, SameObjectTwiceIsWrittenInFullOnceThenByNumber)
{
    CGain gain(3.0);
    Bytes bytes = StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar << &gain << &gain << static_cast<const CGain*>(nullptr);
    });
    // The first reference is the tag 0x8000, then -1 for a new object, the name length 20, the
    // name, the number 1 and the body. The second is the tag and the number 1, and null is the tag
    // and the number 0.
    EXPECT_EQ(Hex(bytes), "0080" "ffffffff" "14" + kGainName + "01000000" "0a000000" "0000000000000840"
                              "0080" "01000000"
                              "0080" "00000000");
    // The third pointer starts out non-null, so the later null check proves that the load wrote
    // it.
    CGain *first = nullptr, *second = nullptr, *none = &gain;
    LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar >> first >> second >> none;
    });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(first->GetdB(), 3.0);
    // Both pointers name one object, so a single delete is right.
    delete first;
}

TEST(PersistRef, SharedGraphReloadsWithSharingIntact)
{
    Kernel::CPtr<CNode> root(new CNode(1));
    root->m_left = new CNode(2);
    root->m_right = new CNode(3);
    // Node 3 is reached first through node 2, so it is written in full there, and the right link
    // of node 1 becomes a number.
    root->m_left->m_left = root->m_right; // shared
    // This link is met while node 1 is still being written or read. It can work only because the
    // number of an object is recorded before its body is finished.
    root->m_right->m_right = root;        // a loop back to the top
    Bytes bytes = StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar << root << root;
    });
    // The source graph is taken apart before the load, so the reloaded nodes stand on their own.
    Unlink(root);

    Kernel::CPtr<CNode> back, again;
    LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar >> back >> again;
    });
    ASSERT_TRUE(back);
    EXPECT_EQ(back, again);
    EXPECT_EQ(back->m_value, 1);
    ASSERT_TRUE(back->m_left && back->m_right);
    EXPECT_EQ(back->m_left->m_value, 2);
    EXPECT_EQ(back->m_right->m_value, 3);
    EXPECT_EQ(back->m_left->m_left, back->m_right);
    EXPECT_EQ(back->m_right->m_right, back);
    // Two links lead to node 3, from node 1 and from node 2. A count of exactly 2 shows that the
    // reader kept no reference of its own behind.
    EXPECT_EQ(back->m_right->GetRefCount(), 2);
    Unlink(back);
}

TEST(PersistRef, WithoutASessionEachReferenceStandsAlone)
{
    CTRange range(CTPos(5), CTPos(6));
    // With no session there is no record of earlier objects, so the range is written in full twice
    // and comes back as two equal objects, to be deleted separately.
    Bytes bytes = StoreArchive([&](CArchive& ar) { ar << &range << &range; });
    CTRange *first = nullptr, *second = nullptr;
    LoadArchive(bytes, [&](CArchive& ar) { ar >> first >> second; });
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(second->GetRight().Ticks(), 6);
    delete first;
    delete second;
}

TEST(PersistRef, FactoriesCreateByTypeAndShortName)
{
    struct Case {
        const char* name;
        const std::type_info& type;
    };
    const Case cases[] = {
        { "class QuarnAV::CGain", typeid(CGain) },         { "CGain", typeid(CGain) },
        { "class QuarnAV::CTimeXForm", typeid(CTimeXForm) }, { "CTimeXForm", typeid(CTimeXForm) },
        { "class QuarnAV::CTRange", typeid(CTRange) },       { "CTRange", typeid(CTRange) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The factory hands over a new object by plain pointer, and the caller owns it.
        std::unique_ptr<CPersist> made(Dynamic::CFactoryMap::Instance().CreateObject(c.name));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(typeid(*made), c.type);
    }
    std::unique_ptr<CTRange> range(CreateObject<CTRange>("CTRange"));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(*range, CTRange(CTPos(0), CTPos(0), true, false));
    // The name is known, but the object made is not a CGain. The typed form answers with null in
    // that case, just as it does for an unknown name.
    EXPECT_EQ(CreateObject<CGain>("CTRange"), nullptr);
    EXPECT_EQ(CreateObject<CGain>("CNoSuchClass"), nullptr);
    // The writer names objects by their registered type name only.
    EXPECT_STREQ(Dynamic::CFactoryMap::Instance().GetTypeName(typeid(CTRange)), "class QuarnAV::CTRange");
}

TEST(PersistRef, MFCFormatObjectsOfShortNamesReadAsEngineObjects)
{
    struct Case {
        const char* name;
        const char* body;
        const std::type_info& type;
    };
    const Case cases[] = {
        { "CGain", "0a000000 0000000000000840", typeid(CGain) },
        { "CTimeXForm", "0a000000 0000000000000040 01000000 0700000000000000 0000000000000000", typeid(CTimeXForm) },
        { "CTRange", "0a000000 01000000 0a00000000000000 01000000 1400000000000000", typeid(CTRange) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        char length[5];
        // The name length becomes a 16-bit little-endian number in hex, so the seven letters of
        // CTRange give "0700". One byte is filled in, which is enough for names below 256
        // characters.
        std::snprintf(length, sizeof length, "%02x00", unsigned(name.size()));
        // A new class with its first object, a second object of that class, the
        // first object again, and null.
        Bytes bytes = FromHex("ffff 0100" + std::string(length) + TextHex(name) + c.body + "0180" + c.body
                              + "0200" + "0000");
        COwned owned;
        CGain marker;
        CPersist *first = nullptr, *second = nullptr, *again = nullptr, *none = &marker;
        LoadArchive(bytes, [&](CArchive& ar) {
            Persist::CPtrMapsSession session(ar);
            // The third reference repeats the first object, so it needs no slot of its own.
            ar >> owned(first) >> owned(second) >> again >> none;
        });
        owned.Collect();
        ASSERT_TRUE(first && second);
        EXPECT_EQ(typeid(*first), c.type);
        EXPECT_EQ(typeid(*second), c.type);
        EXPECT_NE(first, second);
        EXPECT_EQ(again, first);
        EXPECT_EQ(none, nullptr);
    }
    // The values arrive as the classes read them.
    CTimeXForm* transform = nullptr;
    LoadArchive(FromHex("ffff 0100 0a00" + TextHex("CTimeXForm") + cases[1].body), [&](CArchive& ar) { ar >> transform; });
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(*transform, CTimeXForm(2.0, CDouble128(7)));
    delete transform;
}

TEST(PersistRef, MFCClassesWithoutFactory)
{
    Dynamic::CFactoryMap& factories = Dynamic::CFactoryMap::Instance();

    // A persistent MFC serial class gets a factory of its run-time class.
    ASSERT_EQ(factories.GetFactory("CSerialProbe"), nullptr);
    CPersist* probe = nullptr;
    // The name has 12 letters, hence 0c00, and the class schema 1 matches the one in
    // IMPLEMENT_SERIAL. The body is the double 1.5.
    LoadArchive(FromHex("ffff 0100 0c00" + TextHex("CSerialProbe") + "000000000000f83f"), [&](CArchive& ar) { ar >> probe; });
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(dynamic_cast<PersistTest::CSerialProbe*>(probe)->m_value, 1.5);
    EXPECT_NE(factories.GetFactory("CSerialProbe"), nullptr);
    delete probe;

    // A stream description is an MFC class but not a persistent one: its factory
    // makes nothing the reader can take.
    CAudioStreamInfo audio;
    // The bytes are a valid MFC object that its own class could read. The refusal comes from
    // asking for it as a CPersist.
    Bytes audioBytes = StoreArchive([&](CArchive& ar) { ar << static_cast<const CObject*>(&audio); });
    CPersist* object = nullptr;
    EXPECT_EQ(LoadCause(audioBytes, [&](CArchive& ar) { ar >> object; }), int(CArchiveException::badClass));
    EXPECT_EQ(object, nullptr);

    // A name of no loaded class is refused and never enters the factory map.
    Bytes unknown = FromHex("ffff 0100 1400" + TextHex("CNoSuchClassAnywhere"));
    // The class name is complete and nothing follows it, so badClass shows that the name is
    // refused before any body is read.
    EXPECT_EQ(LoadCause(unknown, [&](CArchive& ar) { ar >> object; }), int(CArchiveException::badClass));
    EXPECT_EQ(factories.GetFactory("CNoSuchClassAnywhere"), nullptr);
}

TEST(PersistRef, Tag7FFEIsTheEngineFormUntilTheLoadListReachesIt)
{
    const std::string gain = "ffffffff 14" + kGainName + "01000000 0a000000 0000000000000840";
    // A list of n entries has the indexes 0 to n - 1. With 1 or 0x7FFE entries the index 0x7FFE
    // does not exist yet, so the tag opens the engine form; with 0x7FFF entries it exists, and the
    // tag names that object.
    for (INT_PTR entries : { INT_PTR(1), INT_PTR(0x7FFE), INT_PTR(0x7FFF) }) {
        SCOPED_TRACE(entries);
        CGain marker(-1.0);
        CGain* read = nullptr;
        LoadArchive(FromHex("fe7f" + gain), [&](CArchive& ar) {
            Persist::CPtrMapsSession session(ar);
            Persist::CPtrMap& map = session.GetMap();
            // The list is filled up to a total and not by a fixed number of additions, so entries
            // that the session starts with are counted in.
            while (map.GetLoadMapPtrCount() < entries)
                map.AppendLoadMapPtr(&marker);
            ar >> read;
        });
        ASSERT_NE(read, nullptr);
        if (entries <= 0x7FFE) {
            EXPECT_EQ(read->GetdB(), 3.0);
            delete read;
        } else {
            // The result is the marker on the stack, which must not be deleted. The bytes after
            // the tag stay unread.
            EXPECT_EQ(read, &marker); // the object at index 0x7FFE
        }
    }
}

TEST(PersistRef, DamagedReferencesRaiseArchiveExceptions)
{
    const std::string gainBody = "0a000000 0000000000000840";
    // This stops just before the object number, so a case can add its own. In mfcGain the class
    // takes load-list index 1 and the gain index 2.
    const std::string newGain = "0080 ffffffff 14" + kGainName;
    const std::string mfcGain = "ffff 0100 0500" + TextHex("CGain") + gainBody;
    // Up to two references are read: gains, or a range as the second ("range").
    struct Case {
        const char* name;
        std::string hex;
        int reads;
        int cause;
        // Defaults to false, so a row names it only when the second reference is to be read as a
        // range.
        bool secondIsRange = false;
    };
    // Several rows break off where the reader must already have refused: a class of the wrong kind
    // has no body, and the name of 256 characters has no number after it. If the check came later,
    // the cause would be endOfFile instead. In that long name ff announces a 16-bit length, 0001
    // for 256, and fffeff announces text in 16-bit units. The rows with ff7f carry a 32-bit index
    // after the tag, with the top bit marking a class.
    const Case cases[] = {
        { "number never recorded", "0080 05000000", 1, CArchiveException::genericException },
        { "unknown type name", "0080 ffffffff 05" + TextHex("CNope") + "01000000", 1,
          CArchiveException::genericException },
        { "type name of 256 characters", "0080 ffffffff ff 0001" + TextHex(std::string(256, 'A')), 1,
          CArchiveException::badClass },
        { "type name with a zero byte", "0080 ffffffff 06" + TextHex("CGain") + "00 01000000", 1,
          CArchiveException::badClass },
        { "wide type name beyond 8 bits", "0080 ffffffff fffeff 02 4300 0001 01000000", 1,
          CArchiveException::badClass },
        { "new object numbered 0", newGain + "00000000" + gainBody, 1, CArchiveException::badIndex },
        { "new object numbered below 0", newGain + "feffffff" + gainBody, 1, CArchiveException::badIndex },
        { "number given twice", newGain + "01000000" + gainBody + newGain + "01000000" + gainBody, 2,
          CArchiveException::badIndex },
        { "object of another class", "0080 ffffffff 16" + TextHex("class QuarnAV::CTRange") + "01000000", 1,
          CArchiveException::badClass },
        { "numbered object of another class", newGain + "01000000" + gainBody + "0080 01000000", 2,
          CArchiveException::badClass, true },
        { "truncated name", "0080 ffffffff 14 434c", 1, CArchiveException::endOfFile },
        { "truncated tag", "00", 1, CArchiveException::endOfFile },
        { "object index beyond the load list", "0500", 1, CArchiveException::badIndex },
        { "class index beyond the load list", "0580", 1, CArchiveException::badIndex },
        { "big class index beyond the load list", "ff7f 09000080", 1, CArchiveException::badIndex },
        { "big object index beyond the load list", "ff7f 00000100", 1, CArchiveException::badIndex },
        { "object index naming a class", mfcGain + "0100", 2, CArchiveException::badIndex },
        { "class index naming an object", mfcGain + "0280", 2, CArchiveException::badIndex },
        { "class name of 64 characters", "ffff 0100 4000" + TextHex(std::string(64, 'A')), 1,
          CArchiveException::badClass },
        { "class name with a zero byte", "ffff 0100 0600" + TextHex("CGain") + "00", 1,
          CArchiveException::badClass },
        { "MFC object of another class", "ffff 0100 0700" + TextHex("CTRange"), 1, CArchiveException::badClass },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COwned owned;
        CGain *first = nullptr, *second = nullptr;
        CTRange* range = nullptr;
        // The references are read in one session, so a number or index in the second can point
        // back to the first.
        int cause = LoadCause(FromHex(c.hex), [&](CArchive& ar) {
            Persist::CPtrMapsSession session(ar);
            ar >> owned(first);
            if (c.reads > 1 && c.secondIsRange)
                ar >> owned(range);
            else if (c.reads > 1)
                ar >> owned(second);
        });
        owned.Collect();
        EXPECT_EQ(cause, c.cause);
    }
    // Names in 16-bit units are read too.
    CGain* wide = nullptr;
    // The length 0x14 counts units and not bytes: 20 letters of two bytes, the high one being
    // zero.
    std::string wideName;
    for (char ch : std::string("class QuarnAV::CGain"))
        wideName += TextHex(std::string(1, ch)) + "00";
    LoadArchive(FromHex("0080 ffffffff fffeff 14" + wideName + "01000000" + gainBody), [&](CArchive& ar) { ar >> wide; });
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GetdB(), 3.0);
    delete wide;
}

TEST(PersistRef, WritingNeedsARegisteredClassAndAStoringArchive)
{
    // The class derives from a registered one but has no registration itself. The writer goes by
    // the actual class of the object and refuses, although the pointer is typed as CGain.
    class CUnnamed : public CGain
    {
    };
    CUnnamed unnamed;
    int cause = -1;
    try {
        StoreArchive([&](CArchive& ar) { ar << static_cast<const CGain*>(&unnamed); });
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, int(CArchiveException::badClass));

    CGain gain;
    // The bytes are a valid null reference, so the failure can come only from storing into a
    // loading archive.
    EXPECT_EQ(LoadCause(FromHex("0080 00000000"), [&](CArchive& ar) { ar << &gain; }), int(CArchiveException::readOnly));
    cause = -1;
    try {
        CGain* read = nullptr;
        StoreArchive([&](CArchive& ar) { ar >> read; });
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, int(CArchiveException::writeOnly));
}

TEST(PersistRef, NestingWithoutEndStops)
{
    auto chain = [](int depth) {
        std::string hex;
        for (int i = 0; i < depth; ++i) {
            char id[9];
            // The object number is written with its low byte first. The node at i = 299 gets 300,
            // or 0x012C, which prints as 2c010000.
            std::snprintf(id, sizeof id, "%02x%02x0000", (i + 1) & 0xFF, ((i + 1) >> 8) & 0xFF);
            hex += "0080 ffffffff 18" + kNodeName + id + "0a000000 00000000";
        }
        // These are the two null links of the innermost node. The loop after them supplies null
        // right links for the nodes around it, which are read on the way back out.
        hex += "0080 00000000 0080 00000000";
        for (int i = 0; i < depth; ++i)
            hex += "0080 00000000";
        return FromHex(hex);
    };
    Kernel::CPtr<CNode> root;
    LoadArchive(chain(100), [&](CArchive& ar) { ar >> root; });
    int length = 0;
    for (CNode* node = root; node; node = node->m_left)
        ++length;
    EXPECT_EQ(length, 100);

    Kernel::CPtr<CNode> deep;
    // Reading nested nodes recurses once per level. 100 levels must load, while 3000 must end in
    // an exception before the recursion can exhaust the stack.
    EXPECT_EQ(LoadCause(chain(3000), [&](CArchive& ar) { ar >> deep; }), int(CArchiveException::genericException));
}

TEST(PersistRef, TruncatedAndMutatedArchivesNeverCrash)
{
    Kernel::CPtr<CNode> root(new CNode(1));
    root->m_left = new CNode(2);
    root->m_right = new CNode(3);
    // Node 3 is shared and links back to node 1, so the bytes to be damaged include numbered
    // references and a loop.
    root->m_left->m_right = root->m_right;
    root->m_right->m_left = root;
    CGain gain(-6.0);
    CTRange range(CTPos(10), CTPos(20));
    CTimeXForm transform(0.5, CDouble128(3));
    Bytes valid = StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar << root << &gain << &range << &transform << &gain;
    });
    Unlink(root);
    // Objects in MFC's format after the engine's own.
    Bytes mfc = FromHex("ffff 0100 0500" + TextHex("CGain") + "0a000000 0000000000000840 0180 0a000000 0000000000000040 0300");
    valid.insert(valid.end(), mfc.begin(), mfc.end());

    auto read = [](const Bytes& bytes) {
        COwned owned;
        Kernel::CPtr<CNode> node;
        CGain *g1 = nullptr, *g2 = nullptr, *g3 = nullptr, *g4 = nullptr, *g5 = nullptr;
        CTRange* r = nullptr;
        CTimeXForm* x = nullptr;
        int cause = LoadCause(bytes, [&](CArchive& ar) {
            Persist::CPtrMapsSession session(ar);
            // The order must match the bytes: the graph, a gain, the range, the transform, the
            // first gain by number, then three references in MFC's format. Two pairs of slots end
            // up sharing an object, which COwned deletes once.
            ar >> node >> owned(g1) >> owned(r) >> owned(x) >> owned(g2) >> owned(g3) >> owned(g4) >> owned(g5);
        });
        owned.Collect();
        Unlink(node);
        return cause;
    };
    ASSERT_EQ(read(valid), -1);
    // The last reference ends on the last byte, so any shorter archive leaves some read without
    // data and has to end in endOfFile.
    for (size_t length = 0; length < valid.size(); ++length)
        ASSERT_EQ(read(Bytes(valid.begin(), valid.begin() + std::ptrdiff_t(length))), int(CArchiveException::endOfFile))
            << "cut at " << length;

    // The seed is fixed and the standard defines the generator's sequence, so a failing round can
    // be repeated by its number.
    std::mt19937 random(20240611);
    int raised = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = valid;
        int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i) {
            size_t at = random() % bytes.size();
            // A change overwrites a byte, flips a single bit, or inserts a byte and so shifts
            // everything behind it.
            switch (random() % 3) {
            case 0:
                bytes[at] = BYTE(random());
                break;
            case 1:
                bytes[at] ^= BYTE(1u << (random() % 8));
                break;
            default:
                bytes.insert(bytes.begin() + std::ptrdiff_t(at), BYTE(random()));
                break;
            }
        }
        try {
            // A damaged archive may still load, for example when just the value of a gain changed,
            // so no particular cause is demanded. The final check asks that at least one round was
            // refused.
            raised += read(bytes) != -1;
        } catch (CException* e) {
            // Nothing but archive exceptions is expected; anything else fails here.
            ADD_FAILURE() << "round " << round << " raised another exception";
            e->Delete();
        }
    }
    EXPECT_GT(raised, 0);
}
