// The enumeration walk and the pin search: batches are freed whole when a
// visit stops the walk, a search past the pins finds none, and a filter
// whose pins change during a search is searched again from the start.
#include "engine/dshow/ComEnum.h"
#include "engine/dshow/PinSearch.h"
#include <streams.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace QuarnAV;

namespace {

struct Item {
    int id;
};

// An enumerator of items 1..count; fails with `failure` when it reaches `failAt`.
struct ItemEnum {
    explicit ItemEnum(int n, int failPosition = -1, HRESULT failWith = S_OK) : count(n), failAt(failPosition), failure(failWith) {}
    int count;
    int failAt;
    HRESULT failure;
    int position = 0;
    int released = 0;
    std::vector<std::unique_ptr<Item>> made;
    HRESULT Reset()
    {
        position = 0;
        return S_OK;
    }
    HRESULT Next(ULONG n, Item **items, ULONG *fetched)
    {
        *fetched = 0;
        if (position == failAt) return failure;
        while (*fetched < n && position < count) {
            made.push_back(std::make_unique<Item>(Item { ++position }));
            items[(*fetched)++] = made.back().get();
        }
        return *fetched == n ? S_OK : S_FALSE;
    }
    ULONG Release() { return ++released, 0; }
};

class ItemWalk : public DX::CComEnum<ItemEnum, Item> {
public:
    ItemEnum *source = nullptr;
    int stopAt = -1;
    HRESULT stopWith = 0;
    std::vector<int> visited, deleted;
    HRESULT GetEnum(ItemEnum **pp) override
    {
        *pp = source;
        return S_OK;
    }
    HRESULT Visit(Item *item) override
    {
        visited.push_back(item->id);
        return item->id == stopAt ? stopWith : 0;
    }
    HRESULT Delete(Item *item) override
    {
        deleted.push_back(item->id);
        return S_OK;
    }
};

TEST(ComEnumTest, NonZeroVisitStopsTheWalkAfterFreeingItsWholeBatch)
{
    ItemEnum items(10);
    ItemWalk walk;
    walk.source = &items;
    walk.stopAt = 3;
    walk.stopWith = 0x77;
    EXPECT_EQ(walk.Enumerate(4), 0x77);
    EXPECT_EQ(walk.visited, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(walk.deleted, (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_EQ(items.released, 1);
}

TEST(ComEnumTest, WalkEndsWithTheEnumeratorsAnswer)
{
    struct Case {
        int count, failAt;
        HRESULT failure;
        HRESULT expected;
        size_t visited;
    } cases[] = {
        { 10, -1, S_OK, 0, 10 },           // every batch, then nothing left: 0
        { 0, -1, S_OK, 0, 0 },             // nothing at all
        { 10, 4, E_UNEXPECTED, E_UNEXPECTED, 4 },
    };
    for (const Case &c : cases) {
        ItemEnum items(c.count, c.failAt, c.failure);
        ItemWalk walk;
        walk.source = &items;
        EXPECT_EQ(walk.Enumerate(4), c.expected);
        EXPECT_EQ(walk.visited.size(), c.visited);
        EXPECT_EQ(walk.deleted.size(), c.visited);
    }
    ItemWalk none;
    EXPECT_EQ(none.Enumerate(4), S_FALSE);
}

// --- pin search ------------------------------------------------------------------

class TestInput : public CBaseInputPin {
public:
    TestInput(CBaseFilter *filter, CCritSec *lock, LPCWSTR name) : CBaseInputPin(L"in", filter, lock, &m_hr, name) {}
    HRESULT CheckMediaType(const CMediaType *) override { return S_OK; }
    HRESULT m_hr = S_OK;
};

class TestOutput : public CBaseOutputPin {
public:
    TestOutput(CBaseFilter *filter, CCritSec *lock, LPCWSTR name) : CBaseOutputPin(L"out", filter, lock, &m_hr, name) {}
    HRESULT CheckMediaType(const CMediaType *) override { return S_OK; }
    HRESULT DecideBufferSize(IMemAllocator *, ALLOCATOR_PROPERTIES *) override { return S_OK; }
    HRESULT m_hr = S_OK;
};

// Pins in, out, in, out; optionally a new input pin appears in front of
// them once the first pin has been handed out.
class PinFilter : public CBaseFilter {
public:
    explicit PinFilter(bool grows) : CBaseFilter(L"pins", nullptr, &m_lock, GUID_NULL), m_grows(grows)
    {
        m_pins.push_back(std::make_unique<TestInput>(this, &m_lock, L"In 1"));
        m_pins.push_back(std::make_unique<TestOutput>(this, &m_lock, L"Out 1"));
        m_pins.push_back(std::make_unique<TestInput>(this, &m_lock, L"In 2"));
        m_pins.push_back(std::make_unique<TestOutput>(this, &m_lock, L"Out 2"));
    }
    int GetPinCount() override { return static_cast<int>(m_pins.size()); }
    CBasePin *GetPin(int n) override
    {
        if (n < 0 || n >= GetPinCount()) return nullptr;
        CBasePin *pin = m_pins[n].get();
        if (m_grows && n == 1) {
            m_grows = false;
            m_pins.insert(m_pins.begin(), std::make_unique<TestInput>(this, &m_lock, L"In 0"));
            IncrementPinVersion();
        }
        return pin;
    }

private:
    CCritSec m_lock;
    bool m_grows;
    std::vector<std::unique_ptr<CBasePin>> m_pins;
};

std::wstring PinName(IPin *pin)
{
    PIN_INFO info {};
    pin->QueryPinInfo(&info);
    if (info.pFilter) info.pFilter->Release();
    return info.achName;
}

TEST(PinSearchTest, FindsTheIndexedPinOfTheWantedDirection)
{
    auto *filter = new PinFilter(false);
    IBaseFilter *unknown = nullptr;
    ASSERT_EQ(filter->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void **>(&unknown)), S_OK);
    struct Case {
        bool input;
        int index;
        const wchar_t *name;  // null: none
    } cases[] = {
        { false, 0, L"Out 1" }, { false, 1, L"Out 2" }, { true, 1, L"In 2" }, { false, 2, nullptr }, { true, 7, nullptr },
    };
    for (const Case &c : cases) {
        IPin *pin = nullptr;
        const HRESULT hr = DShow::FindPin(unknown, &pin, c.input, c.index);
        if (c.name) {
            ASSERT_EQ(hr, S_OK);
            ASSERT_NE(pin, nullptr);
            EXPECT_EQ(PinName(pin), c.name);
            pin->Release();
        } else {
            EXPECT_EQ(hr, S_FALSE);
            EXPECT_EQ(pin, nullptr);
        }
    }
    EXPECT_EQ(DShow::FindPin(unknown, nullptr, true, 0), E_POINTER);
    unknown->Release();
}

TEST(PinSearchTest, PinsThatChangeDuringTheSearchRestartTheCount)
{
    auto *filter = new PinFilter(true);
    IBaseFilter *unknown = nullptr;
    ASSERT_EQ(filter->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void **>(&unknown)), S_OK);
    IPin *pin = nullptr;
    // The first pass sees In 1 and Out 1, then the filter grows a pin in
    // front. Counted again from the start, the second input is In 1 (going
    // on from where the first pass was would give In 2).
    ASSERT_EQ(DShow::FindPin(unknown, &pin, true, 1), S_OK);
    EXPECT_EQ(PinName(pin), L"In 1");
    pin->Release();
    unknown->Release();
}

} // namespace
