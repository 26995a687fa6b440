// CLineStyle: how a path's outline is stroked. This class itself is the
// plain solid line (CLineStyleSolid names it as a kind of its own); the other
// kinds derive from it. Widths are in document units.
//
// Settings: width; the line ends at the start and the finish (line-end kind
// numbers, 0 none; see below) and whether they sit inside the path (the tip
// on the end point, the line shortened behind it) or beyond it; join, cap and
// miter limit; whether the line is drawn behind the fill; whether the line
// grows and shrinks with its object (set in new styles); a style id that
// line-style lists match on.
//
// Line ends: kind k (1..36) is shape (k - 1) % 9 + 1 at size (k - 1) / 9:
// shapes 1 arrow, 2 narrow arrow, 3 wide arrow, 4 barbed arrow, 5 open
// arrow, 6 circle, 7 square, 8 diamond, 9 bar; sizes 1x, 1.5x, 0.75x, 2x of
// three line widths. Other numbers draw no end.
//
// Generating: a path is flattened, then stroked into closed rings that are
// filled with the winding rule (CStrokeSink, or Generate's visitor).
#pragma once
#include <afxobject.h>
#include <atltypes.h>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

// Receives a stroke in output coordinates.
class CStrokeSink {
public:
    virtual ~CStrokeSink() = default;
    // A closed ring of n points (x y pairs), filled with the winding rule
    // together with the rest of its piece.
    virtual void AddRing(const double *xy, int n) = 0;
    // The end of a piece.
    virtual void EndPiece() {}
    // An element of a chain: placement maps the element's own space into
    // document units.
    virtual void AddChainElement(const CChain &, int, const Q2DLtGeneral &) {}
    // A piece with a fill of its own (an item of a vector brush): rings of
    // x y pairs, counts[i] points each, filled by the even-odd rule over
    // what came before. Here its rings join the stroke's outline, as outlines
    // and hit tests want them.
    virtual void AddFilledPiece(const double *xy, const int *counts, int rings, const CFill &fill,
                                const CFill *pTransparency);
};

class CLineStyle : public CObject {
    DECLARE_SERIAL(CLineStyle)
public:
    enum Join { JoinRound = 0, JoinBevel = 1, JoinMiter = 2 };
    enum Cap { CapRound = 0, CapFlat = 1, CapSquare = 2 };
    // The parts SetMasked takes and IsEqualMasked compares.
    enum : DWORD {
        MaskKind = 0x01,       // the class and its own settings (pattern, nib, chain)
        MaskWidth = 0x02,
        MaskStartEnd = 0x04,
        MaskFinishEnd = 0x08,
        MaskJoinCap = 0x10,    // join, cap, miter limit
        MaskBehind = 0x20,
        MaskStyleId = 0x40,
        MaskInternalEnds = 0x80,
        // Each of the three that MaskJoinCap takes together.
        MaskJoin = 0x100,
        MaskCap = 0x200,
        MaskMiter = 0x400,
        MaskScale = 0x800,
        MaskAll = 0xFFFFFFFF,
    };

    explicit CLineStyle(double width = 0);
    CLineStyle(const CLineStyle &other);
    ~CLineStyle() override;

    virtual CLineStyle *Clone() const { return new CLineStyle(*this); }
    // Same class and every setting.
    virtual bool operator==(const CLineStyle &other) const;
    bool operator!=(const CLineStyle &other) const { return !(*this == other); }
    // The parts of the mask are equal.
    bool IsEqualMasked(const CLineStyle &other, DWORD mask) const;
    // A new style (the caller owns it): the parts of given chosen by the mask,
    // the rest from present (which may be null: a plain default style). With
    // MaskKind the new style is of given's class, otherwise of present's.
    static CLineStyle *SetMasked(const CLineStyle *present, const CLineStyle &given, DWORD mask);
    virtual UINT GetHash() const;
    // A new style (the caller owns it) the interpolater's fraction of the way
    // from this style to other: the kind, line ends, join, cap and flags of
    // the nearer one (this up to half way); the width, miter limit and, for
    // styles of one kind, the dash lengths (of equal count) and nib angle
    // mixed. A line that one side lacks (none) shows from half way. Null
    // other: a copy; null interpolater: half way.
    CLineStyle *MakeTween(const CLineStyle *pOther, const QCInterpolater *pInterpolater) const;
    virtual bool IsNone() const { return false; }
    // A shared none style.
    static const CLineStyle &GetNull();

    double GetWidth() const { return m_width; }
    void SetWidth(double width);
    // The width the line covers across (the nib's for calligraphic lines).
    virtual double GetEffectiveWidth() const;
    int GetStartLineEnd() const { return m_startEnd; }
    void SetStartLineEnd(int kind) { m_startEnd = kind; }
    int GetFinishLineEnd() const { return m_finishEnd; }
    void SetFinishLineEnd(int kind) { m_finishEnd = kind; }
    bool IsInternalEnds() const { return m_internalEnds; }
    void SetIsInternalEnds(bool internal) { m_internalEnds = internal; }
    int GetJoin() const { return m_join; }
    void SetJoin(int join) { m_join = join; }
    int GetCap() const { return m_cap; }
    void SetCap(int cap) { m_cap = cap; }
    double GetMiterLimit() const { return m_miterLimit; }
    void SetMiterLimit(double limit);
    bool IsBehindFill() const { return m_behind; }
    void SetBehindFill(bool behind) { m_behind = behind; }
    bool IsScaleWithObject() const { return m_scaleWithObject; }
    void SetScaleWithObject(bool scale) { m_scaleWithObject = scale; }
    int GetStyleId() const { return m_styleId; }
    void SetStyleId(int id) { m_styleId = id; }

    // Scales the width (and lengths of the kind) by the transform's mean
    // scale; a style that does not scale with its object keeps them.
    virtual void Transform(const Q2DLtBase &t);
    virtual void Accept(CColourVisitor &) {}

    // How far the stroke may reach beyond the path.
    virtual double GetExtent() const;
    // Whether a stroke follows a shift of toOutput exactly (every point
    // mapped as a x + b y and then shifted, nothing chosen by where it lands),
    // so that an outline made once may be moved: what cached outlines rely on.
    // Line ends pick their ring direction from device areas, so they do not.
    virtual bool IsShiftExact() const { return m_startEnd == 0 && m_finishEnd == 0; }
    // The path's box grown by the extent (an empty box stays empty).
    CRect GetBBox(const CRect &pathBox) const;
    CRect GetBBox(const Q2DOutline &outline) const;
    CRect GetBBox(const Q2DPolyCurve &curves, const Q2DLtBase *pTransform = nullptr) const;

    // Strokes one flattened path (document units) into the sink, mapped by
    // toOutput; round parts keep within tolerance output units. The line ends
    // are added here, the kind does the rest; the stroke is one piece.
    void Stroke(const double *xy, int n, bool closed, const Q2DLtGeneral &toOutput, CStrokeSink &sink,
                double tolerance = 0.25) const;
    // The outline of paths of document points, to the visitor in document
    // units; curves flatten within resolution units.
    void Generate(const POINT *pts, int count, bool closed, CLineStyleVisitor &visitor, double resolution) const;
    void Generate(const POINT *pts, const int *counts, int nPolygons, bool closed, CLineStyleVisitor &visitor,
                  double resolution) const;
    void Generate(const Q2DPolyCurve &curves, CLineStyleVisitor &visitor, double resolution) const;

    // Whether a point (document units) lies on the line drawn along the
    // curves: inside the stroke (line ends included), or within half the
    // width plus the tolerance of the path. Gaps of dashes count as line.
    bool HitTest(const Q2DPolyCurve &curves, const POINT &pt, int tolerance) const;

    // As CFill::AdoptFromArchive: true the first time an owner takes a style
    // read from an archive, false when the archive hands it out again.
    bool AdoptFromArchive()
    {
        const bool first = !m_adopted;
        m_adopted = true;
        return first;
    }

    // Own schema, then the settings.
    void Serialize(CArchive &ar) override;

protected:
    // Strokes the path (already shortened for its ends) into the sink.
    virtual void StrokePath(const double *xy, int n, bool closed, const Q2DLtGeneral &toOutput,
                            CStrokeSink &sink, double tolerance) const;
    // The class's own settings equal (other is of the same class).
    virtual bool SameKindSettings(const CLineStyle &) const { return true; }
    // Takes the class's own settings part of the way from one style to the
    // other (both of this class).
    virtual void TweenKindSettings(const CLineStyle &from, const CLineStyle &to, double t) {}

private:
    double m_width { 0 };
    int m_startEnd { 0 };
    int m_finishEnd { 0 };
    bool m_internalEnds { false };
    int m_join { JoinRound };
    int m_cap { CapRound };
    double m_miterLimit { 4 };
    bool m_behind { false };
    bool m_scaleWithObject { true };
    int m_styleId { 0 };
    bool m_adopted { false };
};

}  // namespace QuarnGDI
