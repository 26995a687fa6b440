// CTextNodeMt: the node tool of a single artistic text. Three handles
// beside the text's box drag its line spacing (below the left edge), its
// letter spacing (below the right edge) and its measure (above the right
// edge: narrower than the text's natural width, the text wraps). Each
// visible character has a node: nodes are selected by click, Shift-click
// and Shift-marquee, dragged to move their characters off the baseline, and
// a single selected character turns about its node by a rotation handle.
// Each drag is one undo step; a double click on a handle resets what it
// controls.
#pragma once

#include "model/objects/ObjectsForward.h"
#include "tools/NodeMt.h"

#include <vector>

class CArtTextDo;
class CCmdOffsetAndAngle;

class CTextNodeMt : public CNodeMt
{
    DECLARE_DYNCREATE(CTextNodeMt)
public:
    enum { HandleLeading = 0, HandleLetterSpacing = 1, HandleMeasure = 2, HandleRotation = 3, HandleCharacter = 4 };
    enum { HitLeading = 14, HitLetterSpacing = 15, HitMeasure = 16, HitMoveCharacters = 17, HitRotateCharacter = 18,
           HitCharacterMarquee = 19 };

    // One visible character: its glyph in the text's story, whether it is
    // selected, and its node (its pen position on the baseline plus its
    // offset) in the text's own units.
    struct Character {
        int glyph { 0 };
        bool selected { false };
        CPoint node { 0, 0 };
    };

    CTextNodeMt();
    ~CTextNodeMt() override;

    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    void OnDoubleClick(const CPoint& layout) override;
    bool OnDragFinished() override;
    bool CanEdit(CSelection& selection) override;
    void OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint) override;

    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;

    CArtTextDo* GetText() const;
    // Handle n in layout units.
    CPoint GetHandleLayoutPoint(int n) const;
    int GetHandleKind() const { return m_nKind; }
    double GetLeadingScale() const { return m_dScale; }
    double GetLetterSpacing() const { return m_dSpacing; }
    int GetMeasure() const { return m_nMeasure; }
    bool IsWrapping() const { return m_bWrapping; }
    const std::vector<Character>& GetCharacters();
    int GetSelectedCount() const { return m_nSelected; }
    int GetHotCharacter() const { return m_nHot; }
    // The rotation handle of the one selected character, layout units.
    bool GetRotationHandleLayoutPoint(CPoint& point);
    CPoint GetNodeLayoutPoint(int character);
    int GetCharacterAngle() const { return m_nAngle; }

private:
    Q2DLtGeneral TextToLayout(const CArtTextDo& text) const;
    // The handle points in the text's own units.
    void GetHandles(const CArtTextDo& text, CPoint points[3]) const;
    // The drag in the text's own units.
    CSize GetDragOffset() const;
    // Glyph count and size of the text's start, for the spacing per glyph.
    void GetGlyphs(int& count, int& size, double& spacing) const;
    void ApplyMeasure(int measure, bool wrapping);
    // The character list from the text's layout; with keepSelection only
    // the nodes move (the tool's own command is being applied).
    void RebuildCharacters(bool keepSelection);
    void SelectCharacter(int index, bool toggle);
    void DeselectCharacters();
    bool GetRotationHandle(CPoint& point);
    // Gives the command every selected character and applies it as one step.
    void ApplyCharacterCommand(CCmdOffsetAndAngle* pCmd);
    CRect GetMarqueeRect() const;

    int m_nKind { -1 };
    CRect m_box { 0, 0, 0, 0 };  // the text's box at the drag start
    double m_dScale { 1.0 };
    double m_dStartSpacing { 0.0 };
    double m_dSpacing { 0.0 };
    int m_nStartMeasure { 0 };
    int m_nMeasure { 0 };
    bool m_bWrapping { false };
    CRect m_dragRect { 0, 0, 0, 0 };
    std::vector<Character> m_characters;
    bool m_bCharactersValid { false };
    int m_nHot { -1 };
    int m_nSelected { 0 };
    bool m_bApplying { false };
    CSize m_charOffset { 0, 0 };    // the dragged characters' move, text units
    CPoint m_startOffset { 0, 0 };  // the hot character's offset at the drag start
    int m_nAngle { 0 };             // hundredths of a degree
};
