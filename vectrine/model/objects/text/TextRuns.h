// Text runs: a laid-out story turned into runs of characters that share one
// font, offset, character rotation and colour attribute, each handed to a
// consumer. Plain placement follows the engine's lines; curve placement
// makes every glyph a run of its own, placed on a path and turned to its
// tangent. Consumers draw, outline, measure or make curve objects.
#pragma once

#include <Kernel/Ptr.h>
#include <Story/GlyphAtts.h>
#include <Q2DLtGeneral.h>
#include <afxstr.h>
#include <atltypes.h>
#include <wingdi.h>

#include <string>
#include <vector>

class CBaseDo;
class CFilledDo;
class CPolyPathWalker;
class Q2DPolyPolyCurve;
namespace QuarnGDI {
class CFill;
class CRenderContextStack;
}
namespace Story {
class CColumn;
struct CLine;
struct CTabStop;
}

// One run in column coordinates (y down): baseline start, characters and advances.
struct CTextRunData
{
    const Story::CGlyphAtts* atts { nullptr };
    bool kindFlag { false };
    double extraAngle { 0 };  // radians, anticlockwise on the page
    double x { 0 }, y { 0 };
    CString text;
    std::vector<double> advances;
};

class CTextRunSink
{
public:
    virtual ~CTextRunSink() = default;
    virtual void OnRun(const CTextRunData& run) = 0;
    // The stretch of a line that lies in the visited range: from x, width
    // wide (column coordinates), between the line's top and bottom.
    virtual void OnHighlight(const Story::CLine&, double /*x*/, double /*width*/) {}
};

// Run geometry shared by the consumers.
class CTextRunHelper
{
public:
    // Run coordinates (origin at the offset start point, baseline along x)
    // to the drawing: the offset, the character rotation and the extra
    // angle, then the given transform.
    static Q2DLtGeneral GetRunTransform(const CTextRunData& run, const Q2DLtGeneral& toDoc);
    // The run's face at scale 1, no escapement (the rotation is in the transform).
    static void GetFont(const Story::CGlyphAtts& atts, LOGFONTW& font);
    // The run's box in run coordinates (empty for no characters), with the
    // underline band of glyphs the layout added.
    static CRect GetRunBox(const CTextRunData& run);
    // The band of the run's underline, from its start to width (untransformed).
    static CRect UnderlineBand(const CTextRunData& run, double width);
    // The strike-out line, where the drawing layer draws it: its top three
    // tenths of the ascent above the baseline, as thick as the underline.
    static CRect StrikeOutBand(const CTextRunData& run, double width);
};

// Walks the lines of columns and cuts runs.
class CTextRunEnumerator
{
public:
    // The run's text and advances reuse buffers the thread keeps between
    // enumerators (one enumerator inside another makes its own).
    explicit CTextRunEnumerator(CTextRunSink& sink);
    virtual ~CTextRunEnumerator();
    CTextRunEnumerator(const CTextRunEnumerator&) = delete;
    CTextRunEnumerator& operator=(const CTextRunEnumerator&) = delete;
    void VisitColumn(const Story::CColumn& column);
    // Only the glyphs first .. last - 1 of the column's story: the range
    // drawn over a selection, which the plain placement highlights.
    void VisitRange(const Story::CColumn& column, int first, int last);

protected:
    virtual void BeginLine(const Story::CLine& line) = 0;
    virtual void EndLine(const Story::CLine&) {}
    // Before a glyph is added: where a run must start at it.
    virtual void BeforeGlyph(const Story::CColumn& column, const Story::CLine& line, int index) = 0;
    virtual void AfterGlyph(const Story::CLine& line, int index) {}
    virtual void EndColumn() {}
    void Flush();

    CTextRunSink& m_sink;
    CTextRunData m_run;
    // The characters of the run being gathered: its text is set from them
    // when it is handed on, empty while none is gathered.
    std::wstring m_chars;
    double m_runX { 0 }, m_runY { 0 };
    double m_runWidth { 0 };
    // The visited range (story glyphs); none while first > last.
    int m_rangeFirst { 0 }, m_rangeLast { -1 };

    bool InRange(int glyph) const { return m_rangeFirst <= m_rangeLast && glyph >= m_rangeFirst && glyph < m_rangeLast; }

private:
    void AddChar(wchar_t ch, double advance);
    // A tab: a blank of its advance, or the leader of the explicit stop it reached.
    void AddTab(const Story::CGlyphAtts& atts, const Story::CTabStop* stop, double advance);
    bool StartsRun(const Story::CGlyphAtts& atts) const;

    // A line leader is an underlined blank: the set it is drawn with.
    Kernel::CPtr<Story::CGlyphAtts> m_leaderAtts;
    const Story::CGlyphAtts* m_leaderBase { nullptr };
    bool m_borrowed { false };
};

class CPlainTextRunEnumerator : public CTextRunEnumerator
{
public:
    using CTextRunEnumerator::CTextRunEnumerator;

protected:
    void BeginLine(const Story::CLine& line) override;
    void BeforeGlyph(const Story::CColumn& column, const Story::CLine& line, int index) override;
    void AfterGlyph(const Story::CLine& line, int index) override;
    void EndLine(const Story::CLine& line) override;

private:
    bool m_inRange { false };
    double m_highlightX { 0 };
    double m_highlightWidth { 0 };
};

class CCurveTextRunEnumerator : public CTextRunEnumerator
{
public:
    CCurveTextRunEnumerator(CTextRunSink& sink, const CPolyPathWalker& walker) : CTextRunEnumerator(sink), m_walker(walker) {}

protected:
    void BeginLine(const Story::CLine& line) override;
    void BeforeGlyph(const Story::CColumn& column, const Story::CLine& line, int index) override;
    void AfterGlyph(const Story::CLine& line, int index) override;
    void EndColumn() override { ++m_subPath; }

private:
    const CPolyPathWalker& m_walker;
    int m_subPath { 0 };
    double m_distance { 0 };
};

// Draws runs on a render-context stack: each run's colour attribute gives
// its fill (a text fill), under the transparency of the brush in force.
class CTextRunRenderer : public CTextRunSink
{
public:
    CTextRunRenderer(QuarnGDI::CRenderContextStack* pStack, const Q2DLtGeneral& toDoc);
    ~CTextRunRenderer() override;
    // Reads the preferences drawing consults, once per process: called
    // before threads draw text at once, they find them read.
    static void ReadPreferences();
    void SetUseTextFills(bool on) { m_useTextFills = on; }
    void OnRun(const CTextRunData& run) override;
    // Inverts the stretch on the device in the system's highlight colour,
    // so that drawing it again puts the text back; not in a special draw mode.
    void OnHighlight(const Story::CLine& line, double x, double width) override;

private:
    QuarnGDI::CRenderContextStack* m_pStack;
    Q2DLtGeneral m_toDoc;
    // The thread's fill of the system's text colour, looked up at the first
    // run without a text fill of its own (most have one).
    const QuarnGDI::CFill* m_pDefaultFill { nullptr };
    bool m_useTextFills { true };
};

// Glyph outlines of runs, one poly-curve per glyph; with a rectangle, only
// those whose curves may have points in it.
class CTextRunOutliner : public CTextRunSink
{
public:
    CTextRunOutliner(Q2DPolyPolyCurve& curves, const Q2DLtGeneral& toDoc, const CRect* pNear = nullptr)
        : m_curves(curves), m_toDoc(toDoc), m_pNear(pNear) {}
    void OnRun(const CTextRunData& run) override;

private:
    // A band of the run (its own coordinates) as one closed curve.
    void AddBand(const CRect& band, const Q2DLtGeneral& runToDoc);

    Q2DPolyPolyCurve& m_curves;
    Q2DLtGeneral m_toDoc;
    const CRect* m_pNear;
};

// The union of the runs' transformed boxes.
class CTextRunBoxer : public CTextRunSink
{
public:
    explicit CTextRunBoxer(const Q2DLtGeneral& toDoc) : m_toDoc(toDoc) {}
    void OnRun(const CTextRunData& run) override;
    const CRect& GetBox() const { return m_box; }

private:
    Q2DLtGeneral m_toDoc;
    CRect m_box { 0, 0, 0, 0 };
    bool m_any { false };
};

// Curve objects of the runs' glyphs: one per glyph, with the attributes of
// the source object (or only its transparency) and the run's own text fill.
class CTextRunCurvesGetter : public CTextRunSink
{
public:
    CTextRunCurvesGetter(std::vector<Kernel::CPtr<CBaseDo>>& objects, const Q2DLtGeneral& toDoc, const CFilledDo& source,
                         bool transparencyOnly)
        : m_objects(objects), m_toDoc(toDoc), m_source(source), m_transparencyOnly(transparencyOnly) {}
    void OnRun(const CTextRunData& run) override;

private:
    std::vector<Kernel::CPtr<CBaseDo>>& m_objects;
    Q2DLtGeneral m_toDoc;
    const CFilledDo& m_source;
    bool m_transparencyOnly;
};

// The consumers as the objects use them.
class CPlainTextRenderer
{
public:
    CPlainTextRenderer(QuarnGDI::CRenderContextStack* pStack, const Q2DLtGeneral& transform)
        : m_renderer(pStack, transform), m_enumerator(m_renderer) {}
    void SetUseTextFills(bool on) { m_renderer.SetUseTextFills(on); }
    void VisitColumn(const Story::CColumn& column) { m_enumerator.VisitColumn(column); }
    // Draws the range's glyphs and inverts the stretch they cover on each line.
    void VisitRange(const Story::CColumn& column, int first, int last) { m_enumerator.VisitRange(column, first, last); }

private:
    CTextRunRenderer m_renderer;
    CPlainTextRunEnumerator m_enumerator;
};

class CPlainTextOutlineGetter
{
public:
    CPlainTextOutlineGetter(Q2DPolyPolyCurve& curves, const Q2DLtGeneral& transform, const CRect* pNear = nullptr)
        : m_outliner(curves, transform, pNear), m_enumerator(m_outliner) {}
    void VisitColumn(const Story::CColumn& column) { m_enumerator.VisitColumn(column); }

private:
    CTextRunOutliner m_outliner;
    CPlainTextRunEnumerator m_enumerator;
};
