// A title source: one column of text placed in the frame by an alignment
// point and an anchor on the text's box, in pixels from the text engine's
// units, optionally rolling or crawling across the frame with progress.
#pragma once

#include "effects/SourceParams.h"
#include "effects/text/TextColumn.h"

#include <Q2DDblPoint.h>
#include <Q2DLtScale.h>

namespace QuarnAV::Sources {

class CTextParams final : public CSourceParams
{
public:
    enum Scroll_Dir : LONG { Scroll_None = 0, Scroll_Up = 1, Scroll_Down = 2, Scroll_Left = 3, Scroll_Right = 4 };
    enum AlignH : LONG { AlignH_Left = 0, AlignH_Centre = 1, AlignH_Right = 2 };
    enum AlignV : LONG { AlignV_Top = 0, AlignV_Middle = 1, AlignV_Bottom = 2 };

    class CData
    {
    public:
        CData() = default;
        bool operator==(const CData& o) const
        {
            return m_scroll == o.m_scroll && m_alignH == o.m_alignH && m_alignV == o.m_alignV && m_point == o.m_point;
        }
        bool operator!=(const CData& o) const { return !(*this == o); }
        LONG GetScroll() const { return m_scroll; }
        void SetScroll(LONG scroll) { m_scroll = scroll; }
        LONG GetAlignH() const { return m_alignH; }
        void SetAlignH(LONG align) { m_alignH = align; }
        LONG GetAlignV() const { return m_alignV; }
        void SetAlignV(LONG align) { m_alignV = align; }
        const Q2DDblPoint& GetAlignPoint() const { return m_point; }
        void SetAlignPoint(const Q2DDblPoint& point) { m_point = point; }
        bool IsVertScroll() const { return m_scroll == Scroll_Up || m_scroll == Scroll_Down; }
        bool IsHorzScroll() const { return m_scroll == Scroll_Left || m_scroll == Scroll_Right; }

    private:
        friend class CTextParams;
        LONG m_scroll { Scroll_None };
        LONG m_alignH { AlignH_Centre };
        LONG m_alignV { AlignV_Middle };
        Q2DDblPoint m_point { 0.5, 0.5 };
    };

    CTextParams() = default;
    // A column of its own like the other's.
    CTextParams(const CTextParams& other);
    // Shares the other's column.
    CTextParams& operator=(const CTextParams& other);
    ~CTextParams() override = default;

    // Schema 13: the set part, the scroll, the alignment, the text scale and
    // the column by reference. 12 had no alignment; 11 a transform in place of
    // the scale; 10 a base format too.
    void Serialize(CArchive& ar) override;
    CTextParams* Clone() const override { return new CTextParams(*this); }
    // Text does not blend: the earlier key holds until the later one.
    CParams* TweenParams(double t, const CParams* other) const override;
    CParamsTarget* CreateTarget() const override;
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool Transform(const Q2DLtPlanar& t, Q2DLtPlanar& taken) override;
    bool Scale(double sx, double sy) override;
    bool IsUsingProgress() const override { return m_data.m_scroll != Scroll_None; }
    // A still title depends on nothing but the set.
    bool IsResultCached() const override { return m_data.m_scroll == Scroll_None; }
    CRect GetBBox(const CDIBFormat&, double) const override { return CRect(0, 0, 0, 0); }
    CRect GetSourceRect() const override;
    bool operator==(const CSourceParams& other) const override;
    bool operator==(const CTextParams& other) const;
    using CSourceParams::operator==;

    const CData& GetData() const { return m_data; }
    void SetData(const CData& data) { m_data = data; }
    CTextColumn* GetColumn() { return m_column.Get(); }
    const CTextColumn* GetColumn() const { return m_column.Get(); }
    void SetColumn(CTextColumn* column);
    void InvalidateBBox() { m_bboxValid = false; }

    // Text units to project pixels, scrolled by progress when asked.
    bool GetFullTransform(Q2DLtPlanar& transform, bool scroll) const;
    // Pixels per text unit (before the text scale); false for a unit too small to use.
    bool GetLogToDevScale(Q2DLtScale& scale) const;
    // The laid-out text's box in text units.
    const CRect& GetTextBBox() const;

private:
    void UpdateBBox() const;

    Kernel::CPtr<CTextColumn> m_column;
    Q2DLtScale m_textScale;
    mutable CRect m_bbox { 0, 0, 0, 0 };
    mutable bool m_bboxValid { false };
    CData m_data;
};

} // namespace QuarnAV::Sources
