// Growth and lookup costs of the collection templates.
#include <afx.h>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Times adding to, draining and looking up in MFC collections over a range of sizes, each size
// read from state.range(0). The growth benchmarks build a new container in every round, so a round
// pays for growth from empty and for destruction as well. The lookup benchmark fills its map once,
// before the timing starts.
void ArrayAddInts(benchmark::State &state)
{
    for (auto _ : state) {
        CArray<int, int> a;
        for (int i = 0; i < state.range(0); ++i) a.Add(i);
        benchmark::DoNotOptimize(a.GetData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ArrayAddInts)->Range(1 << 10, 1 << 20);

void ArrayAddStrings(benchmark::State &state)
{
    const CString text(L"a string of some length");
    for (auto _ : state) {
        CStringArray a;
        for (int i = 0; i < state.range(0); ++i) a.Add(text);
        benchmark::DoNotOptimize(a.GetData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ArrayAddStrings)->Range(1 << 10, 1 << 18);

void ListAddTailAndDrain(benchmark::State &state)
{
    for (auto _ : state) {
        CPtrList list;
        // The list's own address serves as a ready non-null pointer; it is stored and later
        // dropped without being used.
        for (int i = 0; i < state.range(0); ++i) list.AddTail(&list);
        while (!list.IsEmpty()) list.RemoveHead();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ListAddTailAndDrain)->Range(1 << 10, 1 << 18);

// No InitHashTable: the table has to keep up by itself.
void MapStringLookup(benchmark::State &state)
{
    std::vector<std::wstring> keys;
    // The product has to fit an int: at the largest size 262143 * 7919 = 2075910417, under the
    // limit of 2147483647. Doubling the range would overflow.
    for (int i = 0; i < state.range(0); ++i) keys.push_back(L"key" + std::to_wstring(i * 7919));
    CMapStringToPtr map;
    for (const std::wstring &k : keys) map[k.c_str()] = nullptr;
    size_t i = 0;
    for (auto _ : state) {
        void *value;
        benchmark::DoNotOptimize(map.Lookup(keys[i].c_str(), value));
        // One lookup a round, wrapping after the last key, so every lookup is for a key in the
        // map.
        if (++i == keys.size()) i = 0;
    }
}
BENCHMARK(MapStringLookup)->Range(1 << 6, 1 << 18);

void MapIntInsert(benchmark::State &state)
{
    for (auto _ : state) {
        CMap<int, int, int, int> map;
        for (int i = 0; i < state.range(0); ++i) map[i] = i;
        benchmark::DoNotOptimize(map.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(MapIntInsert)->Range(1 << 10, 1 << 18);

}  // namespace
