// What dialogs cost: making one from its template (twenty controls) and
// taking it down, a Tab through IsDialogMessage, and a full exchange of
// its values both ways.
#include <afxwin.h>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

// Times three dialog costs on one template: the first benchmark makes and destroys a dialog in
// each pass, while the other two make theirs before the loop and reuse it. Each chooses Qt's
// offscreen platform before its first window, so no display is needed.
constexpr int kOptions = 100;

HWND MakeOptions()
{
    // The last argument 0 keeps a platform that the caller has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kOptions), nullptr, nullptr, 0);
}

void BM_CreateAndDestroyDialog(benchmark::State &state)
{
    for (auto _ : state) {
        HWND dialog = MakeOptions();
        benchmark::DoNotOptimize(dialog);
        DestroyWindow(dialog);
    }
}
BENCHMARK(BM_CreateAndDestroyDialog)->Unit(benchmark::kMicrosecond);

void BM_TabThroughIsDialogMessage(benchmark::State &state)
{
    HWND dialog = MakeOptions();
    ShowWindow(dialog, SW_SHOW);
    // With TRUE, the first parameter is the handle of the control to focus. Without a focused
    // child the Tab loop would have nothing to move, hence the check below.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetNextDlgTabItem(dialog, nullptr, FALSE)), TRUE);
    if (!GetFocus() || !IsChild(dialog, GetFocus())) {
        state.SkipWithError("no focus in the dialog");
        DestroyWindow(dialog);
        return;
    }
    for (auto _ : state) {
        // Focus is read anew because the previous Tab moved it.
        MSG msg { GetFocus(), WM_KEYDOWN, VK_TAB, 1, 0, {} };
        benchmark::DoNotOptimize(IsDialogMessageW(dialog, &msg));
    }
    DestroyWindow(dialog);
}
BENCHMARK(BM_TabThroughIsDialogMessage)->Unit(benchmark::kMicrosecond);

class OptionsDialog : public CDialog {
public:
    OptionsDialog() : CDialog(kOptions) {}
    int m_units { 1 };
    double m_width { 210.0 };
    double m_height { 297.0 };
    int m_angle { 45 };
    int m_snap { 1 };
    CString m_notes { L"Notes" };

protected:
    void DoDataExchange(CDataExchange *pDX) override
    {
        DDX_Radio(pDX, 1001, m_units);
        DDX_Text(pDX, 1005, m_width);
        // A range check must directly follow the exchange of its own control, so that a failure
        // returns focus there. The starting values, 210 and 45, pass both checks.
        DDV_MinMaxDouble(pDX, m_width, 1.0, 10000.0);
        DDX_Text(pDX, 1006, m_height);
        DDX_Text(pDX, 1007, m_angle);
        DDV_MinMaxInt(pDX, m_angle, -360, 360);
        DDX_Check(pDX, 1008, m_snap);
        DDX_Text(pDX, 1013, m_notes);
    }
};

void BM_UpdateDataBothWays(benchmark::State &state)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    OptionsDialog dialog;
    dialog.Create(kOptions);
    for (auto _ : state) {
        // Filling the controls first means that the read back gets the members' own values.
        dialog.UpdateData(FALSE);
        benchmark::DoNotOptimize(dialog.UpdateData(TRUE));
    }
    dialog.DestroyWindow();
}
BENCHMARK(BM_UpdateDataBothWays)->Unit(benchmark::kMicrosecond);

} // namespace
