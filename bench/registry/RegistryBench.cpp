// What start-up and settings saves cost: reading values the way the program's
// settings code does (open the application key and a section, query, close
// both), loading a hive file, and writing one value through a closed key,
// also with a large value elsewhere in the file.
#include <windows.h>
#include <vnregistry.h>
#include <TestSupport/Sandbox.h>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

const wchar_t *const kApp = L"Software\\Quarn\\Vectrine\\8.0";
constexpr int kSections = 20, kValuesEach = 100;

// A private registry with kSections x kValuesEach values, written to its file.
struct BenchRegistry {
    TestSupport::Sandbox sandbox;
    explicit BenchRegistry(int sections = kSections)
    {
        HKEY app;
        RegCreateKeyExW(HKEY_CURRENT_USER, kApp, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &app, nullptr);
        for (int s = 0; s < sections; ++s) {
            HKEY section;
            RegCreateKeyExW(app, (L"Section" + std::to_wstring(s)).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &section, nullptr);
            for (DWORD v = 0; v < kValuesEach; ++v) {
                const std::wstring name = L"Value" + std::to_wstring(v);
                const std::wstring text = L"a string setting " + std::to_wstring(v);
                if (v % 2)
                    RegSetValueExW(section, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE *>(&v), 4);
                else
                    RegSetValueExW(section, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
            }
            RegCloseKey(section);
        }
        RegCloseKey(app);
    }
};

void ReadSettingLikeTheProgram(benchmark::State &state)
{
    BenchRegistry registry;
    int i = 0;
    for (auto _ : state) {
        HKEY app, section;
        RegOpenKeyExW(HKEY_CURRENT_USER, kApp, 0, KEY_READ, &app);
        RegOpenKeyExW(app, L"Section7", 0, KEY_READ, &section);
        DWORD value = 0, size = sizeof value;
        const std::wstring name = L"Value" + std::to_wstring(1 + 2 * (i++ % 50));
        RegQueryValueExW(section, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE *>(&value), &size);
        benchmark::DoNotOptimize(value);
        RegCloseKey(section);
        RegCloseKey(app);
    }
}
BENCHMARK(ReadSettingLikeTheProgram);

void LoadHiveFile(benchmark::State &state)
{
    BenchRegistry registry;
    for (auto _ : state) {
        vn::win32::ResetRegistryForTests();
        HKEY key;
        RegOpenKeyExW(HKEY_CURRENT_USER, kApp, 0, KEY_READ, &key);
        RegCloseKey(key);
    }
    state.SetItemsProcessed(state.iterations() * kSections * kValuesEach);
}
BENCHMARK(LoadHiveFile);

void WriteSettingLikeTheProgram(benchmark::State &state)
{
    BenchRegistry registry;
    DWORD counter = 0;
    for (auto _ : state) {
        HKEY section;
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Quarn\\Vectrine\\8.0\\Section3", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &section, nullptr);
        ++counter;
        RegSetValueExW(section, L"Value1", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&counter), 4);
        RegCloseKey(section);
    }
}
BENCHMARK(WriteSettingLikeTheProgram);

// The open/set/close cycle of a settings save on a small file (argument 0),
// and on one that also holds a binary value of that many bytes in another
// key: a save should cost what it changes, not what the file holds.
void WriteCycleBesideALargeValue(benchmark::State &state)
{
    BenchRegistry registry(1);
    if (const auto bytes = static_cast<DWORD>(state.range(0))) {
        HKEY key;
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Quarn\\Vectrine\\8.0\\Cache", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr);
        const std::vector<BYTE> large(bytes, 0x5A);
        RegSetValueExW(key, L"Thumbnails", 0, REG_BINARY, large.data(), bytes);
        RegCloseKey(key);
        vn::win32::FlushRegistry();
    }
    DWORD counter = 0;
    for (auto _ : state) {
        HKEY section;
        RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Quarn\\Vectrine\\8.0\\Section0", 0, KEY_ALL_ACCESS, &section);
        ++counter;
        RegSetValueExW(section, L"Value1", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&counter), 4);
        RegCloseKey(section);
    }
}
BENCHMARK(WriteCycleBesideALargeValue)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

} // namespace
