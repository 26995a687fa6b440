// CTextAtt: the text frame of a drawing object. It binds the object to one
// story of the text engine with its one layout and first column, holds the
// transform from the column's coordinates to the drawing and the frame
// settings. Artistic text, text on a curve, dimension labels and text in
// shapes keep their text in one.
#pragma once

#include "model/objects/text/TextFrameSettings.h"

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <Q2DLtGeneral.h>
#include <Story/Frame.h>
#include <Story/Selection.h>
#include <afx.h>

class CFilledDo;
class QCCmd;
class Q2DPolyPolyCurve;
class Q2DPolyPolygon;
namespace QuarnGDI {
class CFill;
}
namespace Story {
class CColumn;
class CGlyphAttsDelta;
class CLayout;
class CParaAttsDelta;
class CRoot;
class CStory;
}

class CTextAtt : public CObject, public Kernel::CRefCount, public Story::CFrame
{
    DECLARE_SERIAL(CTextAtt)
public:
    // Mask bits of ApplySettings, in the order they are applied.
    enum { MaskArtisticAlign = 0x01, MaskVAlign = 0x02, MaskScaleWithFrame = 0x04, MaskWrapping = 0x08,
           MaskMargins = 0x10, MaskMeasure = 0x20 };

    CTextAtt() : CTextAtt(true) {}
    explicit CTextAtt(bool artistic, Story::CStory* pStory = nullptr);
    CTextAtt(const CTextAtt& other);
    CTextAtt& operator=(const CTextAtt&) = delete;
    ~CTextAtt() override;

    void Serialize(CArchive& ar) override;
    int GetVAlign(const Story::CColumn*) const override { return m_settings.vAlign; }

    // Glyph outlines for short text, the frame rectangle for 10 glyphs or more.
    void AddOutline(Q2DPolyPolyCurve& curves);
    bool IsBlank() const;
    bool IsEmpty() const;
    Story::CSelection& GetSelection() { return m_selection; }
    void CopyFrom(const CTextAtt& other);
    void SetRoot(Story::CRoot* pRoot);
    void NotifyOwner();
    void SetOwner(CFilledDo* pOwner);
    CFilledDo* GetOwner() const { return m_pOwner; }

    const CTextFrameSettings& GetSettings() const { return m_settings; }
    void SetArtisticAlign(int align);
    void SetVAlign(int align);
    void SetScaleWithFrame(bool on);
    void SetWrapping(int type);
    void SetMargins(double left, double top, double right, double bottom);
    void SetMeasure(int measure);
    void ApplySettings(const CTextFrameSettings& settings, int mask);
    bool IsFrameText() const { return m_settings.IsFrameText(); }

    void UpdateMeasure();
    int GetMeasure();
    void Compose();
    void Uncompose();
    bool IsLayoutCurrent() const;
    bool IsOverflowed();
    void SetColumnCount(int n);
    void MakeSingleFrame();
    void SetText(const CString& text);
    // Runs the command on the whole story; the command is kept by the caller.
    void ApplyCommand(QCCmd* pCmd);
    void ApplyGlyphDelta(Story::CGlyphAttsDelta* pDelta);
    void ApplyParaDelta(Story::CParaAttsDelta* pDelta);

    Story::CStory* GetStory() const { return m_story; }
    Story::CLayout* GetLayout() const { return m_layout; }
    Story::CColumn* GetColumn(int n = 0) const;
    // Hints for a drawing that reaches this frame soon; nothing changes.
    // Step 1 asks for the frame's own bytes; step 2 (once those are near) for
    // the story, layout and column they point at; step 3 (once those are) for
    // the first line and paragraph records the runs start from.
    void PrefetchForRender(int step) const;
    const Q2DLtGeneral& GetTransform() const { return m_transform; }
    CRect GetColumnRect() const;
    CPoint GetOrigin();
    CPoint GetBaselinePoint();
    CRect GetBBox();
    bool HitTest(const CPoint& point, int tolerance) const;
    int GetWidthUsed();

    // With a rectangle, only the glyphs whose curves may have points in it.
    void AddTextOutline(Q2DPolyPolyCurve& curves, const CRect* pNear = nullptr);
    // One glyph in column coordinates: the box it takes in its line, or its
    // outline. Nothing for a glyph no line shows.
    void AddGlyphShape(Q2DPolyPolyCurve& curves, int glyph, bool boxOnly);
    // Older text kept a vertical advance per run: it becomes the run's
    // vertical offset (used after text is pasted or imported).
    void ConvertAdvances();
    // The same for a story of no frame (text about to be pasted).
    static void ConvertAdvances(Story::CStory& story);
    void SetColumnRect(const CRect& rect, const Q2DLtGeneral& transform);
    // Text flows inside the outline (document coordinates).
    void SetWrapOutline(const Q2DPolyPolygon& outline, const Q2DLtGeneral& transform);
    void Transform(const Q2DLtGeneral& t);
    // Puts back the transform a move replaced (the lines laid out stay).
    void RestoreTransform(const Q2DLtGeneral& t) { m_transform = t; }
    void ScaleToRect(const CRect& newRect, const CRect& oldRect);

    void SetFill(const QuarnGDI::CFill& fill, bool selectionOnly);
    void SetShade(int shade, bool selectionOnly);
    // Each fill's shade s becomes s + (100 - s) * percent / 100.
    void AdjustShade(int percent, bool selectionOnly);
    void TransformFills(const Q2DLtGeneral& t);
    // Whether a transform would change a fill of the story: false when every
    // run has a solid or empty fill of its own, which has nothing to move.
    // Known until the story changes (a move asks it of each text twice, and
    // every undo and redo of a move again).
    bool HasFillsToTransform() const;
    // The colour attribute's fill at the selection or the story's first glyph; null without one.
    const QuarnGDI::CFill* GetFill(bool selectionOnly) const;
    // Replaces every occurrence; the search goes on after each inserted text.
    int ReplaceAll(const CString& find, const CString& replacement);

    static CTextAtt* GetTextAttOfColumn(const Story::CColumn* pColumn);
    // The frame of the first column of the story's first layout; null when
    // the position is not valid or the story shows in no frame.
    static CTextAtt* GetTextAttOfPosition(bool valid, const Story::CStory* pStory);

private:
    void Bind();
    template <class Make> void ReplaceGlyphAtts(Make make, bool selectionOnly);
    template <class Change> void ChangeFills(Change change, bool selectionOnly);

    CFilledDo* m_pOwner { nullptr };
    Kernel::CPtr<Story::CStory> m_story;
    Kernel::CPtr<Story::CLayout> m_layout;
    Kernel::CPtr<Story::CColumn> m_column;
    Q2DLtGeneral m_transform;
    CTextFrameSettings m_settings;
    int m_suspend { 0 };
    Story::CSelection m_selection;
    // The story and its version last found to have no fills to transform:
    // its sets are never changed once shared, so a story of the same
    // version has the same fills.
    mutable const Story::CStory* m_pPlaceless { nullptr };
    mutable unsigned m_placelessVersion { 0 };
};
