// The process-wide factory map, class factories and factories of MFC run-time
// classes.
// The framework's headers first, as in every file of the program: the
// Windows headers rename some calls (GetClassName) by macro.
#include <afx.h>

#include <Kernel/Factory.h>
#include <Kernel/FactoryMap.h>
#include <Kernel/MFCFactory.h>

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace KernelTest {

// Creates persistent objects from class names and checks who owns what on the way. Factories are
// registered by name in one map for the whole process, and CreateObject finds the factory and
// returns its product as a CPersist pointer that the caller must delete. CMFCFactory does the same
// from a name in MFC's run-time class list, without registration. Because entries stay in the map
// from one test to the next, each test registers names of its own.
class CShape : public CPersist
{
public:
    void Serialize(CArchive&) override {}
    int m_sides { 3 };
};

class CSquare : public CShape
{
public:
    // Four sides instead of the inherited three show that this constructor ran.
    CSquare() { m_sides = 4; }
};

// An MFC serial class that is persistent too, and one that is not.
class CPersistentProbe : public CObject, public CPersist
{
    DECLARE_SERIAL(CPersistentProbe)

public:
    // One override serves both bases, as CObject and CPersist each declare a virtual Serialize
    // with this signature.
    void Serialize(CArchive&) override {}
};
IMPLEMENT_SERIAL(CPersistentProbe, CObject, 1)

int g_plainProbesAlive = 0;

class CPlainProbe : public CObject
{
    DECLARE_SERIAL(CPlainProbe)

public:
    // Constructor and destructor keep the number of living probes, so an object made and then left
    // behind would show.
    CPlainProbe() { ++g_plainProbesAlive; }
    ~CPlainProbe() override { --g_plainProbesAlive; }
};
IMPLEMENT_SERIAL(CPlainProbe, CObject, 1)

class CCountingFactory : public Dynamic::CFactory<CShape>
{
public:
    explicit CCountingFactory(bool* destroyed) : m_destroyed(destroyed) {}
    ~CCountingFactory() override { *m_destroyed = true; }

private:
    bool* m_destroyed;
};

} // namespace KernelTest

using namespace KernelTest;

TEST(FactoryMap, CreatesObjectsByTheirRegisteredNames)
{
    Dynamic::CFactoryMap& map = Dynamic::CFactoryMap::Instance();
    // The map takes over the factory passed to it, so nothing here deletes it.
    EXPECT_TRUE(map.AddFactory("class KernelTest::CSquare", new Dynamic::CFactory<CSquare>));
    EXPECT_TRUE(map.AddFactory("CSquare", new Dynamic::CFactory<CSquare>));
    for (const char* name : { "class KernelTest::CSquare", "CSquare" }) {
        SCOPED_TRACE(name);
        std::unique_ptr<CPersist> made(map.CreateObject(name));
        ASSERT_NE(made, nullptr);
        // On a dereferenced polymorphic pointer typeid gives the type of the object itself, not
        // CPersist.
        EXPECT_EQ(typeid(*made), typeid(CSquare));
        EXPECT_EQ(static_cast<CShape*>(made.get())->m_sides, 4);
    }
    EXPECT_EQ(map.GetFactory("CCircle"), nullptr);
    EXPECT_EQ(map.CreateObject("CCircle"), nullptr);
    EXPECT_EQ(map.CreateObject(nullptr), nullptr);
}

TEST(FactoryMap, FirstFactoryUnderANameStands)
{
    Dynamic::CFactoryMap& map = Dynamic::CFactoryMap::Instance();
    bool firstDestroyed = false, secondDestroyed = false;
    auto* first = new CCountingFactory(&firstDestroyed);
    EXPECT_TRUE(map.AddFactory("CSharedShortName", first));
    // A refused factory is destroyed before AddFactory returns, so a caller must not touch it
    // after a false result.
    EXPECT_FALSE(map.AddFactory("CSharedShortName", new CCountingFactory(&secondDestroyed)));
    EXPECT_TRUE(secondDestroyed);
    EXPECT_FALSE(firstDestroyed);
    EXPECT_EQ(map.GetFactory("CSharedShortName"), first);
    EXPECT_FALSE(map.AddFactory(nullptr, new CCountingFactory(&secondDestroyed)));
}

TEST(FactoryMap, TypeNamesByRunTimeType)
{
    Dynamic::CFactoryMap& map = Dynamic::CFactoryMap::Instance();
    EXPECT_EQ(map.GetTypeName(typeid(CShape)), nullptr);
    map.AddTypeName(typeid(CShape), "class KernelTest::CShape");
    map.AddTypeName(typeid(CShape), "class Elsewhere::CShape");
    EXPECT_STREQ(map.GetTypeName(typeid(CShape)), "class KernelTest::CShape");
    // A derived class has a name of its own or none.
    EXPECT_EQ(map.GetTypeName(typeid(CSquare)), nullptr);
}

TEST(FactoryMap, MFCFactoryMakesOnlyPersistentObjectsOfLoadedClasses)
{
    // The factory is a temporary that ends with this statement; the object it made lives on.
    std::unique_ptr<CPersist> made(Dynamic::CMFCFactory("CPersistentProbe").CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(typeid(*made), typeid(CPersistentProbe));

    EXPECT_EQ(Dynamic::CMFCFactory("CPlainProbe").CreateObject(), nullptr);
    // A class that is not a CPersist yields null, and the count shows that no probe stays behind.
    EXPECT_EQ(g_plainProbesAlive, 0);
    EXPECT_EQ(Dynamic::CMFCFactory("CNoSuchClass").CreateObject(), nullptr);
    // CObject itself has a run-time class but no creation.
    EXPECT_EQ(Dynamic::CMFCFactory("CObject").CreateObject(), nullptr);
    EXPECT_STREQ(Dynamic::CMFCFactory("CPlainProbe").GetClassName(), "CPlainProbe");
}
