// The common library's hot paths: recording and undoing commands, reading a
// preference, expanding version placeholders.
#include <Common/AppRegistry.h>
#include <Common/CmdStack.h>
#include <Common/VersionString.h>

#include <afx.h>

#include <TestSupport/Sandbox.h>

#include <benchmark/benchmark.h>

namespace {

// Measures three small library operations, with this command as the cheapest possible load for the
// undo stack. It only counts a shared integer up and down, so the time measured is mostly that of
// the stack. It holds a reference, so the integer must outlive every command and clone, which is
// why the benchmark declares it before the stack.
class CNudge : public QCCmd
{
public:
    explicit CNudge(int& value) : m_value(value) {}
    bool CanUndo() const override { return true; }
    void BaseDo(CObject*) override { ++m_value; }
    void Undo() override { --m_value; }
    void Redo() override { ++m_value; }
    QCCmd* Clone() const override { return new CNudge(m_value); }

private:
    int& m_value;
};

// Each step as the document records it: a group around one performed command.
void BM_RecordUndoRedo(benchmark::State& state)
{
    int value = 0;
    QCCmdStack stack(1000);
    // The limit under test. 8 is less than the 64 steps recorded in a pass, and 1000 is well above
    // it.
    stack.SetStackSize(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            stack.Open(nullptr);
            stack.AddDo(Kernel::CPtr<QCCmd>(new CNudge(value)), nullptr);
            stack.Close();
        }
        // Runs until the stack reports nothing left to undo, and the loop after it does the same
        // for redo.
        while (stack.Undo()) {
        }
        while (stack.Redo()) {
        }
    }
    benchmark::DoNotOptimize(value);
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_RecordUndoRedo)->Arg(8)->Arg(1000);

void BM_ReadPreference(benchmark::State& state)
{
    TestSupport::Sandbox sandbox;
    QCAppRegistry& app = QCAppRegistry::Instance();
    app.InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine", L"8.0", L"Misc");
    QCRegistry& reg = app.GetRegistry(0);
    // Stores 8 while the read below has a default of 0, so the timed lookup has an existing value
    // to find.
    reg.Set(L"Preferences", L"Undo Ordering Level", 8);
    for (auto _ : state)
        benchmark::DoNotOptimize(reg.GetInt(L"Preferences", L"Undo Ordering Level", 0));
    reg.DeleteKey(L"Preferences");
}
BENCHMARK(BM_ReadPreference);

void BM_ExpandVersionString(benchmark::State& state)
{
    const CString text(L"%=ProductName% Template (*.%=FileExtensionTemplate%)");
    for (auto _ : state)
        benchmark::DoNotOptimize(QCVersionString::Expand(text));
}
BENCHMARK(BM_ExpandVersionString);

} // namespace
