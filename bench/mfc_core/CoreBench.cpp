// CString and CArchive costs that the program pays per object and per string.
#include <afx.h>
#include <benchmark/benchmark.h>
#include <vector>

// Times common CString operations and the storing and loading of linked objects through CArchive.
// CBenchItem is the object for the archive half. Its Serialize serves both directions, and the two
// field lists must keep the same order, because the archive stores no field names.
class CBenchItem : public CObject {
    DECLARE_SERIAL(CBenchItem)
public:
    void Serialize(CArchive &ar) override
    {
        if (ar.IsStoring())
            ar << m_id << m_x << m_y << m_name << m_pLink;
        else
            ar >> m_id >> m_x >> m_y >> m_name >> m_pLink;
    }
    DWORD m_id = 0;
    double m_x = 0, m_y = 0;
    CString m_name;
    // The class never deletes this; the linked item is owned elsewhere.
    CObject *m_pLink = nullptr;
};

IMPLEMENT_SERIAL(CBenchItem, CObject, VERSIONABLE_SCHEMA | 1)

static void StringCopy(benchmark::State &state)
{
    CString source(L"a typical layer name of some length");
    for (auto _ : state) {
        CString copy = source;
        benchmark::DoNotOptimize(copy.GetString());
    }
}
BENCHMARK(StringCopy);

static void StringAppendChars(benchmark::State &state)
{
    for (auto _ : state) {
        CString s;
        // Starts from an empty string in each iteration, so the growth of the buffer is part of
        // the cost.
        for (int i = 0; i < 256; ++i) s += L'x';
        benchmark::DoNotOptimize(s.GetString());
    }
}
BENCHMARK(StringAppendChars);

static void StringFormat(benchmark::State &state)
{
    CString name(L"Layer");
    for (auto _ : state) {
        CString s;
        // Gives "Layer 42 at 1.50, -2.25".
        s.Format(L"%s %d at %.2f, %.2f", name, 42, 1.5, -2.25);
        benchmark::DoNotOptimize(s.GetString());
    }
}
BENCHMARK(StringFormat);

static void StringTokenize(benchmark::State &state)
{
    CString text(L"one,two,three,four,five,six,seven,eight,nine,ten");
    for (auto _ : state) {
        int pos = 0, n = 0;
        // pos becomes -1 only on the call that finds no token, so the last one is still counted
        // and n ends at 10.
        for (CString t = text.Tokenize(L",", pos); pos != -1; t = text.Tokenize(L",", pos)) ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(StringTokenize);

// Objects in a chain, each referring to the one before: new objects, one
// class tag each after the first, and object index references.
static void ArchiveStoreObjects(benchmark::State &state)
{
    // Sized once and not resized, so the pointers between items stay valid.
    std::vector<CBenchItem> items(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].m_id = static_cast<DWORD>(i);
        items[i].m_name.Format(L"item %d", static_cast<int>(i));
        items[i].m_pLink = i ? &items[i - 1] : nullptr;
    }
    for (auto _ : state) {
        CMemFile file(1 << 16);
        CArchive ar(&file, CArchive::store);
        // Stored from the front, so the item behind each link is already in the archive and
        // becomes a reference. From the back, the first store would recurse through all 10,000
        // links.
        for (CBenchItem &item : items) ar << &item;
        // Flushes the archive's buffer, without which GetLength could miss the last bytes.
        ar.Close();
        benchmark::DoNotOptimize(file.GetLength());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ArchiveStoreObjects)->Arg(10000);

static void ArchiveLoadObjects(benchmark::State &state)
{
    std::vector<CBenchItem> items(static_cast<size_t>(state.range(0)));
    CMemFile file(1 << 16);
    {
        // The inner scope destroys the archive, and so flushes it, before the file is read.
        CArchive ar(&file, CArchive::store);
        for (size_t i = 0; i < items.size(); ++i) {
            items[i].m_name = L"name";
            items[i].m_pLink = i ? &items[i - 1] : nullptr;
            ar << &items[i];
        }
    }
    for (auto _ : state) {
        // The previous iteration left the position at the end of the data.
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        std::vector<CObject *> loaded(items.size());
        for (CObject *&p : loaded) ar >> p;
        // Each link points to an object that is itself in loaded, so deleting the entries alone
        // frees every object once.
        for (CObject *p : loaded) delete p;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ArchiveLoadObjects)->Arg(10000);
