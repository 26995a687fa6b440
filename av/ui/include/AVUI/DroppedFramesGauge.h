// The dropped-frames counter of the video capture tab: how many frames the
// capture graph lost in the current recording, green on black while none
// was, red on black from the first; and the painter that draws a gauge's
// value as digits filling the control.
#pragma once

#include <Kernel/Ptr.h>
#include <QuarnUiGdi/Gauge.h>

namespace QuarnAV {
class CCaptureManager;
class CGraphOptions;
} // namespace QuarnAV

namespace QuarnAV::UI {

class CStaticGaugePainter : public QuarnUiGdi::CGaugePainter
{
public:
    enum ColourTheme { Theme0 = 0, Theme1 = 1 };
    enum Align : LONG { Left = 0, Centre = 1, Right = 2 };
    // Text and background colours of areas 0, 1 and 2.
    struct COLOURTHEME
    {
        COLORREF text0, back0, text1, back1, text2, back2;
    };

    explicit CStaticGaugePainter(QuarnUiGdi::CGauge* gauge);
    CStaticGaugePainter(const CStaticGaugePainter&) = default;
    CStaticGaugePainter& operator=(const CStaticGaugePainter&) = default;

    void SetColourTheme(ColourTheme theme);
    void SetColourTheme(const COLOURTHEME& theme);
    void SetGaugeFont(const LOGFONTW& font);
    void SetMaxDigits(int digits);
    void SetAlign(Align align) { m_align = align; }

    const LOGFONTW& GetGaugeFont() const { return m_font; }
    const COLOURTHEME& GetColours() const { return m_colours; }

    void OnSize(int cx, int cy) override;
    void OnPaint(CDC* dc, CRect rect) override;

private:
    void UpdateFont();

    bool m_fontReady { false };
    LOGFONTW m_font {};
    COLOURTHEME m_colours {};
    int m_maxDigits { 6 };
    int m_width { 1 };
    int m_height { 1 };
    Align m_align { Right };
};

class CDroppedFramesGauge : public QuarnUiGdi::CGauge, public QuarnUiGdi::CGaugeSampler
{
    DECLARE_DYNAMIC(CDroppedFramesGauge)
public:
    explicit CDroppedFramesGauge(CCaptureManager* manager);
    ~CDroppedFramesGauge() override;

    // A recording starts: it counts from the graph's count now.
    void OnStartCapture();

    bool SampleValue(int& value) override;

protected:
    // The capture option set of the manager's capturer, or null.
    virtual CGraphOptions* GetCaptureOptions() const;

    QuarnUiGdi::CGaugeSampler* CreateSampler() override { return this; }
    void DestroySampler(QuarnUiGdi::CGaugeSampler*) override {}
    QuarnUiGdi::CGaugePainter* CreatePainter(UINT style) override;

private:
    Kernel::CPtr<CCaptureManager> m_manager;
    long m_startCount { 0 };
};

} // namespace QuarnAV::UI
