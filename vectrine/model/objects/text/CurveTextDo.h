// CCurveTextDo: text that flows along a path. Each sub-path carries one line
// of the story; glyphs are placed one by one along it and turned to its
// tangent. The path may be drawn or hidden, reversed, keep glyphs upright,
// or follow a preset, two of which (5, a spiral, and 9, a badge) are built
// from the text itself.
#pragma once

#include "model/objects/CurveEditInterface.h"
#include "model/objects/FilledDo.h"
#include "model/paths/PolyPathWalker.h"

#include <Q2DPolyCurve.h>

class CArtTextDo;
class CPolyCurveDo;
class Q2DArrayPoint;

class CCurveTextDo : public CFilledDo, public CCurveEditInterface
{
    DECLARE_SERIAL(CCurveTextDo)
public:
    enum { PresetSpiral = 5, PresetBadge = 9 };

    CCurveTextDo();
    CCurveTextDo(CArtTextDo* pArtText, CFilledDo* pCurve);
    ~CCurveTextDo() override;

    void Serialize(CArchive& ar) override;
    CString GetTypeName() const override;
    int GetContextId() const override;
    void AddOutline(Q2DPolyPolyCurve& curves) const override;
    void ConvertToCurves(CBaseDoVector& curves) const override;
    bool IsDegenerate() const override;
    bool IsText() const override { return true; }
    const Q2DLtGeneral& GetTransform() const override { return m_transform; }
    CRect GetLocalBox(bool withLine) const override;
    bool HasStoryPermission(int type) const override;
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    bool SetLineStyle(const QuarnGDI::CLineStyle& style, unsigned long mask) override;
    void SetLineFill(const QuarnGDI::CFill& fill) override;
    void SetTransparency(const QuarnGDI::CFill& transparency) override;
    // While the path shows, its line shades with the object.
    void SetShade(int shade) override;
    void AdjustShade(int percent) override;
    void SetBounds(const CRect& rect) override;
    void Render(QuarnGDI::CRenderContextStack* pStack) override;
    void RenderText(QuarnGDI::CRenderContextStack*) override {}
    void Transform(const Q2DLtGeneral& t) override;
    void TransformEffects(const Q2DLtGeneral& t) override;
    void Relayout() override;
    bool IsCurveClosed() const override;
    void GetCurves(Q2DPolyPolyCurve* pCurves) const override;

    // Node editing of the path (document coordinates).
    bool IsCurveEditable() const override { return true; }
    const Q2DPolyCurve* GetEditCurves() const override { return &m_drawnPath; }
    Q2DPolyCurve* BeginCurveEdit() override { return &m_drawnPath; }
    void EndCurveEdit() override { ApplyEditedPath(); }
    void ApplyEditedPath();

    void BuildFrom(CArtTextDo* pArtText, CFilledDo* pCurve);
    // New artistic text with a copy of this text, placed where this object is.
    Kernel::CPtr<CArtTextDo> ToArtText() const;
    // A new curve object of the path with the path's line attributes.
    Kernel::CPtr<CPolyCurveDo> PathToCurveObject() const;
    // Moves this object so that its bounds kind 0 start where the other's do.
    void AlignTo(const CBaseDo& other);
    void SetPresetPath(int preset);
    void SetUsePresetPath(bool on) { m_usePreset = on; }
    void SetReversed(bool on);
    void SetUpright(bool on);
    void SetPathHidden(bool hidden);
    // Takes the path over (object coordinates).
    void SetPath(Q2DPolyCurve* pPath);
    // The path re-shaped to the text: a spiral or badge for those presets,
    // otherwise scaled so that the longest line just fits.
    void FitToPresetPath();

    const Q2DPolyCurve& GetPath() const { return m_path; }
    const CPolyPathWalker& GetWalker() const { return m_walker; }
    int GetPreset() const { return m_preset; }
    bool IsReversed() const { return m_reversed; }
    bool IsUpright() const { return m_upright; }
    bool IsPathHidden() const { return m_pathHidden; }
    bool IsUsePresetPath() const { return m_usePreset; }

    // The points of an Archimedean spiral whose radius grows by height a
    // turn, every 18 degrees from the top, until the polyline is as long as
    // width. False (no points) when either is not positive: such a spiral
    // would never grow.
    static bool MakeSpiralPoints(double width, double height, Q2DArrayPoint& points);

protected:
    void CalcBounds() override;

private:
    void UpdatePath();
    void SetupLayout(int lines);
    void FitPathToText();
    void MakeSpiralPath();
    void MakeBadgePath();
    void VisitRuns(class CTextRunSink& sink) const;

    Q2DPolyCurve m_path;
    Q2DPolyCurve m_drawnPath;
    CPolyPathWalker m_walker;
    Q2DLtGeneral m_transform;
    mutable CRect m_localBox { 0, 0, 0, 0 };
    std::unique_ptr<QuarnGDI::CLineStyle> m_pPathLineStyle;
    std::unique_ptr<QuarnGDI::CFill> m_pPathLineFill;
    std::unique_ptr<QuarnGDI::CFill> m_pPathTransparency;
    int m_layoutDepth { 0 };
    bool m_reversed { false };
    bool m_upright { false };
    bool m_usePreset { false };
    bool m_pathHidden { true };
    int m_preset { 0 };
};
