// Element types and helpers shared by the collection tests.
#pragma once
#include <afx.h>
#include <afxtempl.h>
#include <gtest/gtest.h>

// Counts its lives and checks that it was never moved bit for bit: an object
// that holds its own address notices when it finds itself elsewhere.
struct Tracked {
    static inline int live = 0;
    static inline int constructed = 0;
    static inline int destroyed = 0;
    static void Reset() { live = constructed = destroyed = 0; }

    int value;
    const Tracked *self;

    Tracked() : value(-1), self(this) { Born(); }
    Tracked(int v) : value(v), self(this) { Born(); }
    Tracked(const Tracked &other) : value(other.value), self(this) { Born(); }
    Tracked &operator=(const Tracked &other)
    {
        EXPECT_EQ(self, this);
        value = other.value;
        return *this;
    }
    ~Tracked()
    {
        EXPECT_EQ(self, this) << "relocated without its constructor";
        --live;
        ++destroyed;
    }
    bool operator==(const Tracked &other) const { return value == other.value; }

private:
    void Born()
    {
        ++live;
        ++constructed;
    }
};

// Whether fn raises the framework exception E (deleting it as a catcher must).
template <class E, class Fn> bool ThrowsFramework(Fn &&fn)
{
    try {
        fn();
    } catch (E *e) {
        e->Delete();
        return true;
    } catch (CException *e) {
        e->Delete();
        ADD_FAILURE() << "another framework exception";
    }
    return false;
}

// A small serial class for object collections: a LONG of data.
class CTestItem : public CObject {
    DECLARE_SERIAL(CTestItem)
public:
    CTestItem() = default;
    explicit CTestItem(LONG n) : m_n(n) {}
    void Serialize(CArchive &ar) override
    {
        if (ar.IsStoring())
            ar << m_n;
        else
            ar >> m_n;
    }
    LONG m_n = 0;
};

// Another, to check the type of what a typed collection reads.
class COtherItem : public CObject {
    DECLARE_SERIAL(COtherItem)
public:
    void Serialize(CArchive &) override {}
};
