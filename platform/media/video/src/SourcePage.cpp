// The "Source" page of a video capture filter: a row for each picture
// control (IAMVideoProcAmp) with a slider, its value and, where the device
// can set the control itself, an "Auto" box. Rows of controls the device
// lacks are greyed. A slider sets the control as it moves, so the user sees
// the picture change; Apply keeps the values, leaving the page unapplied
// (Cancel) puts back those it opened with.
#include "DevicePage.h"
#include <dshow/ClassRegistration.h>
#include <dshow/DevicePages.h>
#include <commctrl.h>
#include <dshow.h>
#include <algorithm>
#include <string>

namespace vn::media {
namespace {

constexpr int kControls = 10;  // VideoProcAmp_Brightness to VideoProcAmp_Gain
// Indexed by the property number passed to the device, so the order must follow the VideoProcAmp
// values.
const wchar_t *const kNames[kControls] = { L"Brightness", L"Contrast",  L"Hue",           L"Saturation",
                                           L"Sharpness",  L"Gamma",     L"Colour",        L"White balance",
                                           L"Backlight",  L"Gain" };

// value and flags follow what the device was last told or reported; kept and keptFlags are what
// Revert goes back to. The other fields of a row that isn't present are not used.
struct Row {
    bool present = false;
    LONG minimum = 0, maximum = 0, step = 1, defaultValue = 0, caps = 0;
    LONG value = 0, flags = VideoProcAmp_Flags_Manual;        // now
    LONG kept = 0, keptFlags = VideoProcAmp_Flags_Manual;     // as last applied
};

class SourcePage : public DevicePage {
public:
    SourcePage(LPUNKNOWN owner, HRESULT *phr) : DevicePage(L"Capture source page", owner, phr, L"Source", 250, 196) {}
    // Must happen while this class still exists: SetObjects may call Revert, to put an unapplied
    // picture back, and then Detach.
    ~SourcePage() override { SetObjects(0, nullptr); }

protected:
    bool Attach(IUnknown *object) override
    {
        if (FAILED(object->QueryInterface(IID_IAMVideoProcAmp, reinterpret_cast<void **>(&m_amp)))) return false;
        for (int p = 0; p < kControls; ++p) {
            Row &row = m_rows[p];
            row = Row {};
            // A control counts as present when the device gives both a sensible range and a
            // current value; a failure of either greys the row.
            row.present = SUCCEEDED(m_amp->GetRange(p, &row.minimum, &row.maximum, &row.step, &row.defaultValue,
                                                    &row.caps))
                          && row.minimum <= row.maximum && SUCCEEDED(m_amp->Get(p, &row.value, &row.flags));
            // OnScroll divides by the step.
            if (row.step <= 0) row.step = 1;
            row.kept = row.value, row.keptFlags = row.flags;
        }
        // True even if no control is present; the page then opens with all its rows greyed.
        return true;
    }
    void Detach() override
    {
        if (m_amp) m_amp->Release();
        m_amp = nullptr;
    }

    void Build(DialogTemplate &page) override
    {
        for (int p = 0; p < kControls; ++p) {
            // Rows are 18 units apart: the last, p = 9, starts at 170 and its slider ends at 184,
            // within the page's height of 196.
            const short y = short(8 + p * 18);
            page.Add(0x0082, SS_LEFT, 7, short(y + 3), 58, 8, kLabel + p, kNames[p]);
            // Trackbars have no class atom and are named instead; Activate registers the class
            // before the window is made.
            page.Add(TRACKBAR_CLASSW, TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, 66, y, 120, 14, kSlider + p, L"");
            page.Add(0x0082, SS_RIGHT, 188, short(y + 3), 24, 8, kValue + p, L"");
            page.Add(0x0080, BS_AUTOCHECKBOX | WS_TABSTOP, 216, short(y + 2), 30, 10, kAuto + p, L"Auto");
        }
    }

    void Fill(HWND page) override
    {
        for (int p = 0; p < kControls; ++p) {
            const Row &row = m_rows[p];
            HWND slider = GetDlgItem(page, kSlider + p);
            if (!row.present) {
                for (int id : { kLabel + p, kSlider + p, kValue + p }) EnableWindow(GetDlgItem(page, id), FALSE);
                ShowWindow(GetDlgItem(page, kAuto + p), SW_HIDE);
                continue;
            }
            // The range goes in before the position, because a trackbar limits a position to the
            // range it has at that moment.
            SendMessageW(slider, TBM_SETRANGEMIN, FALSE, row.minimum);
            SendMessageW(slider, TBM_SETRANGEMAX, FALSE, row.maximum);
            SendMessageW(slider, TBM_SETLINESIZE, 0, row.step);
            // A tenth of the range, but at least one step: 0 to 255 in steps of 1 pages by 25.
            SendMessageW(slider, TBM_SETPAGESIZE, 0, std::max<LONG>(row.step, (row.maximum - row.minimum) / 10));
            SendMessageW(slider, TBM_SETPOS, TRUE, row.value);
            ShowRow(page, p);
        }
    }

    void OnScroll(HWND page, HWND control) override
    {
        const int p = GetDlgCtrlID(control) - kSlider;
        if (p < 0 || p >= kControls || !m_rows[p].present || !m_amp) return;
        Row &row = m_rows[p];
        LONG value = LONG(SendMessageW(control, TBM_GETPOS, 0, 0));
        // On the device's steps from its minimum.
        value = std::clamp(row.minimum + (value - row.minimum + row.step / 2) / row.step * row.step, row.minimum,
                           row.maximum);
        // One drag sends many messages, often for the same step; these neither reach the device
        // again nor mark the page dirty.
        if (value == row.value && row.flags == VideoProcAmp_Flags_Manual) return;
        // The row is changed after the device has accepted the value, so a refusal leaves the old
        // one on show.
        if (SUCCEEDED(m_amp->Set(p, value, VideoProcAmp_Flags_Manual))) {
            row.value = value, row.flags = VideoProcAmp_Flags_Manual;
            SetDirty();
        }
        ShowRow(page, p);
    }

    void OnCommand(HWND page, int id, int code) override
    {
        const int p = id - kAuto;
        if (code != BN_CLICKED || p < 0 || p >= kControls || !m_rows[p].present || !m_amp) return;
        Row &row = m_rows[p];
        const LONG flags = IsDlgButtonChecked(page, id) == BST_CHECKED ? VideoProcAmp_Flags_Auto
                                                                        : VideoProcAmp_Flags_Manual;
        if (SUCCEEDED(m_amp->Set(p, row.value, flags))) {
            row.flags = flags;
            SetDirty();
        }
        // Read back because a device in automatic mode may pick its own value, and because a
        // refused change must put the box back as it was.
        m_amp->Get(p, &row.value, &row.flags);
        ShowRow(page, p);
    }

    HRESULT Commit(HWND) override
    {
        // Nothing is sent to the device, which took each change as it was made; the present state
        // just becomes the one Revert returns to.
        for (Row &row : m_rows) row.kept = row.value, row.keptFlags = row.flags;
        return S_OK;
    }

    void Revert() override
    {
        if (!m_amp) return;
        for (int p = 0; p < kControls; ++p) {
            Row &row = m_rows[p];
            // Rows that stand as last applied are skipped, so the device is not set needlessly.
            if (!row.present || (row.value == row.kept && row.flags == row.keptFlags)) continue;
            // Back to manual at the kept value first: a device leaving its
            // automatic setting takes the value it is given.
            m_amp->Set(p, row.kept, VideoProcAmp_Flags_Manual);
            // For a control kept on automatic, this second call restores the mode after the first
            // has restored the value.
            if (row.keptFlags & VideoProcAmp_Flags_Auto) m_amp->Set(p, row.kept, VideoProcAmp_Flags_Auto);
            row.value = row.kept, row.flags = row.keptFlags;
        }
    }

private:
    // The bases are 100 apart and there are ten rows, so base + p stays unique, and subtracting
    // the base from an id gives the row back.
    enum : int { kLabel = 1000, kSlider = 1100, kValue = 1200, kAuto = 1300 };

    // Brings one present row's controls in line with its state. While the device sets the value
    // itself the slider is disabled, and the box is hidden where the device has no automatic mode.
    // Checking the box from code sends no BN_CLICKED, so OnCommand isn't entered again.
    void ShowRow(HWND page, int p)
    {
        const Row &row = m_rows[p];
        const bool automatic = (row.flags & VideoProcAmp_Flags_Auto) != 0;
        SetDlgItemTextW(page, kValue + p, std::to_wstring(row.value).c_str());
        EnableWindow(GetDlgItem(page, kSlider + p), !automatic);
        ShowWindow(GetDlgItem(page, kAuto + p), (row.caps & VideoProcAmp_Flags_Auto) ? SW_SHOW : SW_HIDE);
        CheckDlgButton(page, kAuto + p, automatic ? BST_CHECKED : BST_UNCHECKED);
    }

    // Null when no object is attached; OnScroll, OnCommand and Revert test for that before using
    // it.
    IAMVideoProcAmp *m_amp { nullptr };
    Row m_rows[kControls];
};

vn::dshow::ClassRegistration g_sourcePageClass(vn::dshow::CLSID_VnCaptureSourcePage,
                                               &vn::dshow::CreateUnknown<SourcePage>);

} // namespace
} // namespace vn::media
