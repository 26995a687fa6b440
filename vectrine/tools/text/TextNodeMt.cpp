/*
 * Edits a single selected artistic text through on-screen handles and per-character nodes. HitTest
 * records what lies under the mouse, OnPress turns that into a drag code, OnDragStart takes the
 * starting values, and OnDragUpdate computes a preview held only in members. DrawFeedback and
 * GetStatusText show that preview, and OnDragEnd writes it to the document inside an edit scope.
 * Geometry is kept in the text's own units and converted to layout or window units when needed.
 * The character list is a cache, built on demand from the composed text and dropped when the
 * document changes for other reasons.
 */
#include "tools/text/TextNodeMt.h"

#include "Vectrine/ShapeToolsRes.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CmdOffsetAndAngle.h"
#include "model/objects/text/CmdScaleLeading.h"
#include "model/objects/text/TextAtt.h"
#include "model/objects/text/TextFrameSettings.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/undo/DocEditScope.h"
#include "model/units/Measure.h"
#include "tools/DragStart.h"
#include "tools/ToolText.h"
#include "view/VectrineView.h"
#include "dialogs/controls/canvas/ViewSnapper.h"

#include <Q2DDblPoint.h>
#include <Q2DDblSize.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <Story/GlyphAtts.h>
#include <Story/ParaAtts.h>
#include <Story/Column.h>
#include <Story/Selection.h>
#include <Story/Story.h>

#include <algorithm>
#include <cmath>
#include <cwctype>

IMPLEMENT_DYNCREATE(CTextNodeMt, CBaseMt)

namespace {

// The smallest leading scale a drag gives: the lines never fold onto one.
constexpr double kLeastLeadingScale = 0.05;

// %u of a ratio, as the unit keeps its values (32-bit or double).
void FormatRatio(CString& text, UINT formatId, double value)
{
    // The two branches differ in the type of the argument passed, so the value reaches the
    // formatter in the form the unit stores. An integer unit gets the nearest whole number, not a
    // truncated one.
    if (GetUnitRecord(kUnitFraction).m_bInteger)
        FormatUnits(text, LoadToolText(formatId), kUnitFraction, static_cast<int32_t>(std::lround(value)));
    else
        FormatUnits(text, LoadToolText(formatId), kUnitFraction, value);
}

// Each "%u" of the format in turn takes a value shown in its unit.
CString FormatEachInUnits(const CString& format, std::initializer_list<std::pair<int, double>> values)
{
    CString text = format;
    // Each pass replaces the first "%u" still left, so the values must be listed in the order of
    // the placeholders. Surplus values are dropped; with too few, the remaining "%u" stays in the
    // text.
    for (const auto& [unit, value] : values) {
        const int at = text.Find(L"%u");
        if (at < 0)
            break;
        CString piece;
        FormatMeasurement(piece, value, unit);
        // Skipping two characters steps over the "%u" itself.
        text = text.Left(at) + piece + text.Mid(at + 2);
    }
    return text;
}

constexpr double kPi = 3.14159265358979323846;
// Angles in the tool are whole hundredths of a degree, so 36000 is a full circle and the Shift
// step of 1500 is 15 degrees.
constexpr int kFullTurn = 36000;
constexpr int kRotateStep = 1500;
// A character's rotation handle lies this many window pixels from its node.
constexpr int kRotationReach = 100;

// Brings an angle into 0 to 35999. The C++ remainder keeps the sign of the dividend, so negative
// results need one more turn: -9000 becomes 27000, while 45000 becomes 9000.
int NormaliseTurn(long long angle)
{
    angle %= kFullTurn;
    return static_cast<int>(angle < 0 ? angle + kFullTurn : angle);
}

} // namespace

CTextNodeMt::CTextNodeMt() = default;

CTextNodeMt::~CTextNodeMt() = default;

// Looks the text up in the view's selection on each call instead of keeping a pointer. Null means
// no view, no selection, several objects or an object of another kind, so callers must test the
// result.
CArtTextDo* CTextNodeMt::GetText() const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    return pSelection != nullptr && pSelection->GetCount() == 1 ? dynamic_cast<CArtTextDo*>(pSelection->GetItem(0)) : nullptr;
}

bool CTextNodeMt::CanEdit(CSelection& selection)
{
    // The count is tested first, so item 0 is asked for only when it exists. Classes derived from
    // CArtTextDo are accepted too.
    return selection.GetCount() == 1 && selection.GetItem(0)->IsKindOf(RUNTIME_CLASS(CArtTextDo));
}

// Chains the text's own transform with that of the selection's spread, in that order. Its inverse
// brings mouse positions back into text units; without a selection, spread 0 is used.
Q2DLtGeneral CTextNodeMt::TextToLayout(const CArtTextDo& text) const
{
    Q2DLtGeneral transform = text.GetTransform();
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    transform += GetSpreadToLayout(pSelection != nullptr ? pSelection->GetSpreadIndex() : 0);
    return transform;
}

// Places the three handles just outside the normalised box: left of the bottom left corner, below
// the bottom right corner and above the top right corner.
void CTextNodeMt::GetHandles(const CArtTextDo& text, CPoint points[3]) const
{
    CRect box = text.GetLocalBox(false);
    box.NormalizeRect();
    int a = 6;
    if (m_pView != nullptr) {
        // Six window pixels are turned into a length in text units, so the gap looks the same at
        // any zoom or text scale. Taking the hypotenuse makes the result independent of the text's
        // rotation. Without a view the gap is simply 6 units.
        Q2DDblSize across(m_pView->WindowToLayoutLength(6), 0.0);
        TextToLayout(text).GetInverse().ApplyTo(across);
        a = static_cast<int>(std::lround(std::hypot(across.cx, across.cy)));
    }
    points[HandleLeading] = CPoint(box.left - a, box.bottom);
    points[HandleLetterSpacing] = CPoint(box.right, box.bottom + a);
    points[HandleMeasure] = CPoint(box.right, box.top - a);
}

CPoint CTextNodeMt::GetHandleLayoutPoint(int n) const
{
    CArtTextDo* pText = GetText();
    // Only the three box handles have a place here; for other kinds, or without a text, the result
    // is the origin, which can't be told apart from a real point there.
    if (pText == nullptr || n < 0 || n > 2)
        return CPoint(0, 0);
    CPoint points[3];
    GetHandles(*pText, points);
    TextToLayout(*pText).ApplyTo(points[n]);
    return points[n];
}

// Converts the whole movement since the press, not the step since the last mouse move. Callers
// therefore add it to starting values and never accumulate it. Without a text it stays in layout
// units.
CSize CTextNodeMt::GetDragOffset() const
{
    CArtTextDo* pText = GetText();
    CSize offset = m_ptDragCurrent - m_ptDragStart;
    if (pText != nullptr)
        TextToLayout(*pText).GetInverse().ApplyTo(offset);
    return offset;
}

// Clears all three results before looking for the story, so a caller without a text gets zeros.
// Size and spacing come from the start of the story and stand for the whole text, even where later
// glyphs differ.
void CTextNodeMt::GetGlyphs(int& count, int& size, double& spacing) const
{
    count = 0;
    size = 0;
    spacing = 0.0;
    CArtTextDo* pText = GetText();
    CTextAtt* pFrame = pText != nullptr ? pText->GetTextAtt() : nullptr;
    if (pFrame == nullptr || pFrame->GetStory() == nullptr)
        return;
    count = pFrame->GetStory()->GetClientGlyphCount();
    const Story::CSelection start(pFrame->GetStory());
    size = start.GetCurrentGlyphAtts().GetInt(Story::GlyphIntSize);
    spacing = start.GetCurrentGlyphAtts().GetFloat(Story::GlyphFloatLetterSpace);
}

// --- the gesture -----------------------------------------------------------------------

void CTextNodeMt::HitTest(UINT flags, const CPoint& layout)
{
    // Both members are cleared first because the loops below run only while no kind is set. That
    // gives the box handles priority over character nodes, and nodes priority over the rotation
    // handle.
    m_nKind = -1;
    m_nHot = -1;
    if (GetText() != nullptr) {
        for (int n = 0; n < 3 && m_nKind < 0; ++n)
            if (IsClose(GetHandleLayoutPoint(n), layout, 6))
                m_nKind = n;
        const std::vector<Character>& characters = GetCharacters();
        for (int i = 0; i < static_cast<int>(characters.size()) && m_nKind < 0; ++i)
            if (IsClose(GetNodeLayoutPoint(i), layout, 5)) {
                m_nKind = HandleCharacter;
                m_nHot = i;
            }
        CPoint handle;
        // The handle exists only while exactly one character is selected, so the loop below finds
        // that one character and makes it the hot one. The rotation drag then turns about its
        // node.
        if (m_nKind < 0 && GetRotationHandleLayoutPoint(handle) && IsClose(handle, layout, 5)) {
            m_nKind = HandleRotation;
            for (int i = 0; i < static_cast<int>(characters.size()); ++i)
                if (characters[static_cast<size_t>(i)].selected)
                    m_nHot = i;
        }
    }
    // Nothing of this tool's own was hit, so the base class decides. The kind stays at -1, which
    // OnPress and OnDoubleClick check.
    if (m_nKind < 0) {
        CNodeMt::HitTest(flags, layout);
        return;
    }
    m_nHitCode = HitHandle;
    m_pView->UpdateMouseFeedback(3);
}

// Relies on the hit code, kind and hot index left by the preceding HitTest and picks the drag code
// that the OnDrag methods branch on.
void CTextNodeMt::OnPress(UINT flags, const CPoint& layout)
{
    const bool shift = (flags & MK_SHIFT) != 0;
    if (m_nHitCode != HitHandle || m_nKind < 0) {
        if (shift && GetText() != nullptr) {
            // Shift-drag from elsewhere selects characters by their nodes.
            DeselectCharacters();
            BeginDrag(HitCharacterMarquee, flags, layout);
            return;
        }
        CNodeMt::OnPress(flags, layout);
        return;
    }
    switch (m_nKind) {
    case HandleCharacter: {
        // A character press needs an index, since the lines below use it directly on the list.
        if (m_nHot < 0)
            return;
        // A click selects; a drag moves the selected characters.
        if (m_pView != nullptr && WaitForDragStart(m_pView, 250) == WM_LBUTTONUP) {
            // The button came up before a drag began, so this is a plain click: it replaces the
            // selection, or with Shift toggles this one character. No drag is started and the
            // document stays unchanged.
            SelectCharacter(m_nHot, shift);
            m_pView->InvalidateClient();
            return;
        }
        // Dragging an unselected character selects it first, alone or, with Shift, in addition to
        // the others. An already selected one is left as it is, so the whole group moves together.
        if (!m_characters[static_cast<size_t>(m_nHot)].selected)
            SelectCharacter(m_nHot, shift);
        BeginDrag(HitMoveCharacters, flags, layout);
        return;
    }
    case HandleRotation:
        BeginDrag(HitRotateCharacter, flags, layout);
        return;
    default:
        DeselectCharacters();
        // The addition works because the handle kinds 0 to 2 and the hit codes 14 to 16 run in the
        // same order: HandleMeasure, 2, gives 16, HitMeasure. Both enums must keep matching
        // orders.
        BeginDrag(HitLeading + m_nKind, flags, layout);
        return;
    }
}

// --- characters ------------------------------------------------------------------------

const std::vector<CTextNodeMt::Character>& CTextNodeMt::GetCharacters()
{
    // Rebuilding waits until someone asks, so several document updates in a row cost one pass. The
    // returned reference is to the member itself and its contents change with the next rebuild.
    if (!m_bCharactersValid)
        RebuildCharacters(false);
    return m_characters;
}

// Walks the lines of the composed text and records a node for each visible glyph. With
// keepSelection, the old flags are carried over by glyph number, which suits changes that move
// glyphs without adding or removing them.
void CTextNodeMt::RebuildCharacters(bool keepSelection)
{
    std::vector<Character> old;
    old.swap(m_characters);
    // Marked valid before the early returns, so a text without a frame, story or column counts as
    // an empty list and isn't searched again on each call.
    m_bCharactersValid = true;
    m_nSelected = 0;
    CArtTextDo* pText = GetText();
    CTextAtt* pFrame = pText != nullptr ? pText->GetTextAtt() : nullptr;
    if (pFrame == nullptr || pFrame->GetStory() == nullptr)
        return;
    // Must come before the column is read, because the line positions below are those of the
    // composed text.
    pFrame->GetOrigin();  // composes
    const Story::CStory& story = *pFrame->GetStory();
    const Story::CColumn* pColumn = pFrame->GetColumn(0);
    if (pColumn == nullptr)
        return;
    const int glyphs = story.GetClientGlyphCount();
    for (int l = 0; l < pColumn->GetLineCount(); ++l) {
        const Story::CLine& line = pColumn->GetLine(l);
        // The positions are indexed by j, so the loop stops at whichever is shorter, the line's
        // glyph count or its list of positions.
        const int count = std::min(line.count, static_cast<int>(line.x.size()));
        for (int j = 0; j < count; ++j) {
            // Line positions count from the line's first glyph, whereas the story counts from its
            // start. Numbers at or past the client glyph count read as 0 and are skipped by the
            // next test.
            const int glyph = line.first + j;
            const wchar_t ch = glyph < glyphs ? story.GetChar(glyph) : 0;
            // Only what shows has a node: no end marks, spaces or glyphs the layout added.
            if (ch == 0 || ch == L'\r' || std::iswspace(static_cast<wint_t>(ch)))
                continue;
            const Story::CGlyphAtts& atts = story.GetGlyphAtts(glyph);
            if (atts.GetInt(Story::GlyphIntHidden) != 0)
                continue;
            const CPoint offset = atts.GetAbsOffset();
            Character character;
            character.glyph = glyph;
            // Horizontal offsets add, vertical ones subtract, since stored offsets run up while y
            // runs down here. With a baseline at 1000 and an offset of 200 up, the node lies at y
            // 800.
            character.node = CPoint(static_cast<int>(std::lround(line.x[static_cast<size_t>(j)])) + offset.x,
                                    static_cast<int>(std::lround(line.baseline)) - offset.y);
            if (keepSelection)
                for (const Character& before : old)
                    if (before.glyph == glyph)
                        character.selected = before.selected;
            // The selected count is kept in step with the flags wherever they change;
            // GetRotationHandle relies on it being exact.
            m_nSelected += character.selected ? 1 : 0;
            m_characters.push_back(character);
        }
    }
}

void CTextNodeMt::OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint)
{
    CNodeMt::OnDocumentUpdate(pView, pSender, hint, pHint);
    // An update caused by the tool's own character command must not lose the selection, so the
    // nodes are only refreshed. This branch also leaves the hot index alone.
    if (m_bApplying) {
        RebuildCharacters(true);
        return;
    }
    // After other edits the old glyph numbers may point at different characters, so list,
    // selection and hot index are dropped together. The list returns, with nothing selected, at
    // the next GetCharacters.
    if (hint == 0 || (hint & (DocHint::EndChange | DocHint::ObjectsAdded | DocHint::EndEdit)) != 0) {
        m_characters.clear();
        m_bCharactersValid = false;
        m_nSelected = 0;
        m_nHot = -1;
    }
}

void CTextNodeMt::SelectCharacter(int index, bool toggle)
{
    // Called for its effect: it makes sure the list is current before the index is checked against
    // it.
    GetCharacters();
    if (index < 0 || index >= static_cast<int>(m_characters.size()))
        return;
    Character& character = m_characters[static_cast<size_t>(index)];
    if (toggle) {
        character.selected = !character.selected;
        m_nSelected += character.selected ? 1 : -1;
        return;
    }
    // Clears the flags without resizing the list, so the reference taken above remains usable on
    // the next line.
    DeselectCharacters();
    character.selected = true;
    m_nSelected = 1;
}

void CTextNodeMt::DeselectCharacters()
{
    for (Character& character : m_characters)
        character.selected = false;
    m_nSelected = 0;
}

// Returns the origin when the text or the index isn't there. HitTest avoids that case by taking
// its indices from the list itself.
CPoint CTextNodeMt::GetNodeLayoutPoint(int index)
{
    CArtTextDo* pText = GetText();
    const std::vector<Character>& characters = GetCharacters();
    if (pText == nullptr || index < 0 || index >= static_cast<int>(characters.size()))
        return CPoint(0, 0);
    CPoint point = characters[static_cast<size_t>(index)].node;
    TextToLayout(*pText).ApplyTo(point);
    return point;
}

// Computes the handle in text units for the one selected character. It returns false, leaving the
// point untouched, with no text, no view, or none or several characters selected.
bool CTextNodeMt::GetRotationHandle(CPoint& point)
{
    CArtTextDo* pText = GetText();
    const std::vector<Character>& characters = GetCharacters();
    if (pText == nullptr || m_nSelected != 1 || m_pView == nullptr)
        return false;
    const auto selected = std::find_if(characters.begin(), characters.end(), [](const Character& c) { return c.selected; });
    if (selected == characters.end())
        return false;
    CTextAtt* pFrame = pText->GetTextAtt();
    // The stored rotation is in tenths of a degree, unlike m_nAngle, hence the division by 10
    // further down.
    const int rotation = pFrame != nullptr ? pFrame->GetStory()->GetGlyphAtts(selected->glyph).GetInt(Story::GlyphIntRotation) : 0;
    // The reach starts as window pixels and is converted to text units, which keeps the handle at
    // the same distance on screen when the zoom changes.
    Q2DDblSize reach(m_pView->WindowToLayoutLength(kRotationReach), 0.0);
    TextToLayout(*pText).GetInverse().ApplyTo(reach);
    const double length = std::hypot(reach.cx, reach.cy);
    // Square to the character's baseline: anticlockwise on the page, y down here.
    const double angle = (rotation / 10.0 + 90.0) * kPi / 180.0;
    // At rotation 0 the angle is 90 degrees and the handle sits straight above the node; at 900, a
    // quarter turn, the angle is 180 degrees and it sits to the left. The sine is subtracted
    // because y runs down.
    point = CPoint(selected->node.x + static_cast<int>(std::lround(length * std::cos(angle))),
                   selected->node.y - static_cast<int>(std::lround(length * std::sin(angle))));
    return true;
}

bool CTextNodeMt::GetRotationHandleLayoutPoint(CPoint& point)
{
    CArtTextDo* pText = GetText();
    if (pText == nullptr || !GetRotationHandle(point))
        return false;
    TextToLayout(*pText).ApplyTo(point);
    return true;
}

// Takes over the command that the caller has just created, which is why the pointer is wrapped
// before any early return.
void CTextNodeMt::ApplyCharacterCommand(CCmdOffsetAndAngle* pCmd)
{
    Kernel::CPtr<CCmdOffsetAndAngle> command(pCmd);
    CArtTextDo* pText = GetText();
    if (pText == nullptr || m_pDoc == nullptr)
        return;
    for (const Character& character : GetCharacters())
        if (character.selected)
            command->AddGlyph(character.glyph);
    const CString description = command->GetDescription(25);
    // The flag covers the whole life of the edit scope. The inner block ends the scope before the
    // flag is cleared, so updates sent while it closes still reach the branch of OnDocumentUpdate
    // that keeps the selection.
    m_bApplying = true;
    {
        CDocEditScope scope(*m_pDoc, &description);
        pText->ApplyCommand(command.Get());
        pText->InvalidateAll();
        m_pView->GetSelection()->SetDirty();
    }
    m_bApplying = false;
    // Rebuilds once more after the scope has closed, so the nodes match the finished state
    // whichever updates arrived in between.
    RebuildCharacters(true);
    m_pView->InvalidateClient();
}

CRect CTextNodeMt::GetMarqueeRect() const
{
    CArtTextDo* pText = GetText();
    CRect rect(m_ptDragStart, m_ptDragCurrent);
    rect.NormalizeRect();
    if (pText != nullptr) {
        // The rectangle is converted as dragged and normalised afterwards, since a transform that
        // turns or mirrors can swap its edges. Without a text the plain layout rectangle is
        // returned.
        rect = CRect(m_ptDragStart, m_ptDragCurrent);
        TextToLayout(*pText).GetInverse().ApplyToMaxRect(rect);
        rect.NormalizeRect();
    }
    return rect;
}

void CTextNodeMt::OnDragStart()
{
    CArtTextDo* pText = GetText();
    // The three character drags have neighbouring codes, 17 to 19, so one range test covers them.
    // They need none of the box values set further down.
    if (pText != nullptr && m_nHitCode >= HitMoveCharacters && m_nHitCode <= HitCharacterMarquee) {
        m_charOffset = CSize(0, 0);
        m_dragRect = CRect(0, 0, 0, 0);
        // A marquee starts with no hot character, so the angle and the snapper's anchor are set
        // only when the index is in range.
        if (m_nHot >= 0 && m_nHot < static_cast<int>(GetCharacters().size())) {
            const Character& hot = m_characters[static_cast<size_t>(m_nHot)];
            const Story::CGlyphAtts& atts = pText->GetTextAtt()->GetStory()->GetGlyphAtts(hot.glyph);
            // Tenths of a degree become hundredths: a stored 450 gives 4500, or 45 degrees. This
            // also gives the status text a correct angle before the mouse first moves.
            m_nAngle = NormaliseTurn(static_cast<long long>(atts.GetInt(Story::GlyphIntRotation)) * 10);
            if (m_nHitCode == HitMoveCharacters && m_pView->GetSnapper() != nullptr)
                m_pView->GetSnapper()->SetAnchor(hot.node);
        }
        return;
    }
    if (pText == nullptr || m_nHitCode < HitLeading || m_nHitCode > HitMeasure) {
        CNodeMt::OnDragStart();
        return;
    }
    m_box = pText->GetLocalBox(false);
    m_box.NormalizeRect();
    // The preview starts as the unchanged box, so feedback drawn before the first update shows the
    // text as it is.
    m_dragRect = m_box;
    m_dScale = 1.0;
    int count = 0, size = 0;
    // Only the starting spacing is kept; count and size are read again during the drag.
    GetGlyphs(count, size, m_dStartSpacing);
    m_dSpacing = m_dStartSpacing;
    CTextAtt* pFrame = pText->GetTextAtt();
    m_bWrapping = pFrame != nullptr && pFrame->GetSettings().wrapping == CTextFrameSettings::WrapMeasure;
    // A text that already wraps starts from its frame's measure, which can differ from the width
    // its lines really fill. Any other text starts from the width of its box.
    m_nStartMeasure = m_nMeasure = m_bWrapping ? pFrame->GetMeasure() : m_box.Width();
}

// Works out the preview from the start values and the total drag, so moving the mouse back
// restores the earlier result. Apart from selection flags, only preview members change; the text
// itself is untouched.
void CTextNodeMt::OnDragUpdate(UINT flags)
{
    CArtTextDo* pText = GetText();
    if (pText != nullptr && m_nHitCode >= HitMoveCharacters && m_nHitCode <= HitCharacterMarquee) {
        const bool hot = m_nHot >= 0 && m_nHot < static_cast<int>(GetCharacters().size());
        switch (m_nHitCode) {
        case HitMoveCharacters: {
            if (!hot)
                return;
            // Shift keeps the move on one axis.
            const CPoint node = m_characters[static_cast<size_t>(m_nHot)].node;
            CPoint to = node + GetDragOffset();
            if (CViewSnapper* pSnapper = m_pView->GetSnapper())
                pSnapper->ConstrainToAxis(to, flags);
            // Kept as a difference from the hot node, so the same move can be applied to each
            // selected character, including any change made by the axis constraint.
            m_charOffset = to - node;
            return;
        }
        case HitRotateCharacter: {
            if (!hot)
                return;
            // Both mouse points are brought into text units first, so the angles are measured in
            // the frame in which the rotation is stored, even when the text itself is turned.
            const Q2DLtGeneral toText = TextToLayout(*pText).GetInverse();
            Q2DDblPoint from(m_ptDragStart.x, m_ptDragStart.y), to(m_ptDragCurrent.x, m_ptDragCurrent.y);
            toText.ApplyTo(from);
            toText.ApplyTo(to);
            const CPoint node = m_characters[static_cast<size_t>(m_nHot)].node;
            // Anticlockwise on the page: y runs down here.
            const double a0 = std::atan2(node.y - from.y, from.x - node.x), a1 = std::atan2(node.y - to.y, to.x - node.x);
            // The story isn't changed until the drag ends, so this still reads the starting
            // rotation. Adding the full turn to it on each update therefore doesn't build up.
            const Story::CGlyphAtts& atts = pText->GetTextAtt()->GetStory()->GetGlyphAtts(m_characters[static_cast<size_t>(m_nHot)].glyph);
            long long angle = static_cast<long long>(atts.GetInt(Story::GlyphIntRotation)) * 10 +
                              std::llround((a1 - a0) * 18000.0 / kPi);
            // Also removes the jump where the measured angle passes half a turn: from 170 to -170
            // degrees the difference is -34000, which becomes 2000, the 20 degrees really turned.
            angle = NormaliseTurn(angle);
            // Adding half a step before the integer division rounds to the nearest 15 degrees:
            // 8200 becomes 7500. Rounding can reach a full turn, as 35400 gives 36000, so the
            // result is normalised again to 0.
            if ((flags & MK_SHIFT) != 0)
                angle = NormaliseTurn((angle + kRotateStep / 2) / kRotateStep * kRotateStep);
            m_nAngle = static_cast<int>(angle);
            return;
        }
        default: {
            m_dragRect = GetMarqueeRect();
            // The selection is worked out afresh on each move, so nodes drop out again when the
            // marquee shrinks. Nodes exactly on its edge count as inside.
            m_nSelected = 0;
            for (Character& character : m_characters) {
                character.selected = m_dragRect.left <= character.node.x && character.node.x <= m_dragRect.right &&
                                     m_dragRect.top <= character.node.y && character.node.y <= m_dragRect.bottom;
                m_nSelected += character.selected ? 1 : 0;
            }
            return;
        }
        }
    }
    if (pText == nullptr || m_nHitCode < HitLeading || m_nHitCode > HitMeasure) {
        CNodeMt::OnDragUpdate(flags);
        return;
    }
    const CSize offset = GetDragOffset();
    m_dragRect = m_box;
    switch (m_nHitCode) {
    case HitLeading: {
        // The lines spread over the dragged height.
        m_dragRect.bottom = std::max(m_box.bottom + offset.cy, m_box.top + 1);
        // A box without height would divide by zero, so at least 1 is used.
        const int height = std::max(m_box.Height(), 1);
        // A box 1000 high dragged down by 500 gives 1.5. Dragged up past its top, the preview is 1
        // high and the ratio of 0.001 is raised to 0.05.
        m_dScale = std::max(static_cast<double>(m_dragRect.Height()) / height, kLeastLeadingScale);
        return;
    }
    case HitLetterSpacing: {
        // The extra width shared by the gaps between the glyphs, as a
        // fraction of the font height.
        int count = 0, size = 0;
        double spacing = 0.0;
        GetGlyphs(count, size, spacing);
        // A single glyph has no gap, and an empty text would give -1, so one gap is the least used
        // as divisor.
        const int gaps = std::max(count - 1, 1);
        // With 11 glyphs of size 240 and a drag of 1200, each of the 10 gaps gets 120, which adds
        // 0.5 to the starting spacing. A size of zero leaves the spacing as it was.
        m_dSpacing = size > 0 ? m_dStartSpacing + static_cast<double>(offset.cx) / gaps / size : m_dStartSpacing;
        m_dragRect.right = std::max(m_box.right + offset.cx, m_box.left + 1);
        return;
    }
    default: {
        // Never wider than the text's natural width; narrower, it wraps.
        Kernel::CPtr<CArtTextDo> natural(static_cast<CArtTextDo*>(pText->Clone()));
        // The copy is set not to wrap so that its box shows the natural width. Working on a clone
        // keeps the document's text unchanged during the drag.
        if (CTextAtt* pCopy = natural->GetTextAtt())
            pCopy->SetWrapping(CTextFrameSettings::WrapArtistic);
        natural->InvalidateAll();
        // At least 1, because the clamp below needs an upper bound no smaller than its lower one.
        const int naturalWidth = std::max(natural->GetLocalBox(false).Width(), 1);
        m_nMeasure = std::clamp(m_nStartMeasure + offset.cx, 1, naturalWidth);
        // With a natural width of 5000 and a start of 5000, dragging 1500 to the left gives a
        // measure of 3500 with wrapping on; dragging to the right stays at 5000 with wrapping off.
        m_bWrapping = m_nMeasure < naturalWidth;
        m_dragRect.right = m_dragRect.left + m_nMeasure;
        return;
    }
    }
}

// Sets wrapping and measure within one edit scope, so that they form a single step. It marks the
// selection dirty itself, which is why its callers return directly afterwards.
void CTextNodeMt::ApplyMeasure(int measure, bool wrapping)
{
    CArtTextDo* pText = GetText();
    CTextAtt* pFrame = pText != nullptr ? pText->GetTextAtt() : nullptr;
    if (pFrame == nullptr || m_pDoc == nullptr)
        return;
    const CString description = LoadToolText(IDS_TEXTNODE_MEASURE_STEP);
    CDocEditScope scope(*m_pDoc, &description);
    // Wrapping first: the measure is then the wrapping column's width.
    pFrame->SetWrapping(wrapping ? CTextFrameSettings::WrapMeasure : CTextFrameSettings::WrapArtistic);
    pFrame->SetMeasure(measure);
    pText->InvalidateAll();
    m_pView->GetSelection()->SetDirty();
}

// Writes the preview values left by the last OnDragUpdate to the document. Each kind of drag opens
// its own edit scope, and a drag that changes nothing is kept from opening one.
void CTextNodeMt::OnDragEnd(UINT flags)
{
    CArtTextDo* pText = GetText();
    if (pText != nullptr && (m_nHitCode == HitMoveCharacters || m_nHitCode == HitRotateCharacter)) {
        // A move that ends where it began, or that the axis constraint reduced to nothing, adds no
        // undo step.
        if (m_nHitCode == HitMoveCharacters && m_charOffset != CSize(0, 0))
            // The engine's offsets run up the page.
            ApplyCharacterCommand(new CCmdOffsetAndAngle(m_charOffset.cx, -m_charOffset.cy));
        else if (m_nHitCode == HitRotateCharacter && m_ptDragCurrent != m_ptDragStart)
            ApplyCharacterCommand(new CCmdOffsetAndAngle(m_nAngle));
        return;
    }
    // The marquee has already set the selection flags during the drag, and the document itself has
    // nothing to record.
    if (pText != nullptr && m_nHitCode == HitCharacterMarquee)
        return;
    if (pText == nullptr || m_nHitCode < HitLeading || m_nHitCode > HitMeasure) {
        CNodeMt::OnDragEnd(flags);
        return;
    }
    // A press and release on the same spot isn't an edit; without this test it would still leave a
    // step in the undo list.
    if (m_ptDragCurrent == m_ptDragStart || m_pDoc == nullptr)
        return;
    switch (m_nHitCode) {
    case HitLeading: {
        Kernel::CPtr<QCCmd> command(new CCmdScaleLeading(m_dScale));
        const CString description = command->GetDescription(25);
        CDocEditScope scope(*m_pDoc, &description);
        pText->ApplyCommand(command.Get());
        break;
    }
    case HitLetterSpacing: {
        const CString description = LoadToolText(IDS_TEXTNODE_SPACING_STEP);
        CDocEditScope scope(*m_pDoc, &description);
        Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
        // The delta carries only the letter spacing, so the glyphs' other attributes keep their
        // own values. The spacing becomes uniform across the text, even where it varied before.
        delta->SetFloat(Story::GlyphFloatLetterSpace, m_dSpacing);
        pText->ApplyGlyphDelta(delta.Get());
        break;
    }
    default:
        ApplyMeasure(m_nMeasure, m_bWrapping);
        return;
    }
    m_pView->GetSelection()->SetDirty();
}

bool CTextNodeMt::OnDragFinished()
{
    if (m_nHitCode >= HitMoveCharacters && m_nHitCode <= HitCharacterMarquee && m_pView != nullptr) {
        if (CViewSnapper* pSnapper = m_pView->GetSnapper())
            pSnapper->ClearAxis();
        // Cleared only here, after OnDragEnd has used it, so the status text and later drags don't
        // pick up an old move.
        m_charOffset = CSize(0, 0);
        m_pView->InvalidateClient();
    }
    return CNodeMt::OnDragFinished();
}

void CTextNodeMt::OnDoubleClick(const CPoint& layout)
{
    CArtTextDo* pText = GetText();
    // Falls back to the base class unless the last HitTest found one of this tool's own handles or
    // nodes.
    if (pText == nullptr || m_pDoc == nullptr || m_nHitCode != HitHandle || m_nKind < 0) {
        CNodeMt::OnDoubleClick(layout);
        return;
    }
    if (m_nKind == HandleCharacter || m_nKind == HandleRotation) {
        // Back onto the baseline, upright.
        if (m_nHot >= 0 && m_nHot < static_cast<int>(GetCharacters().size()) && !m_characters[static_cast<size_t>(m_nHot)].selected)
            SelectCharacter(m_nHot, false);
        // The command made without arguments is the reset. It acts on all selected characters:
        // double-clicking one of a selected group resets the group, while double-clicking an
        // unselected one selects and resets it alone.
        ApplyCharacterCommand(new CCmdOffsetAndAngle);
        return;
    }
    switch (m_nKind) {
    case HandleLeading: {
        const CString description = LoadToolText(IDS_TEXTNODE_LEADING);
        CDocEditScope scope(*m_pDoc, &description);
        Kernel::CPtr<Story::CParaAttsDelta> delta(new Story::CParaAttsDelta);
        // Type and value are set together in one delta, so paragraphs that used another leading
        // type also end at the 1.0 ratio.
        delta->SetInt(Story::ParaIntLeadingType, 0);
        delta->SetFloat(Story::ParaFloatLeading, 1.0);
        pText->ApplyParaDelta(delta.Get());
        break;
    }
    case HandleLetterSpacing: {
        const CString description = LoadToolText(IDS_TEXTNODE_SPACING_STEP);
        CDocEditScope scope(*m_pDoc, &description);
        Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
        delta->SetFloat(Story::GlyphFloatLetterSpace, 0.0);
        pText->ApplyGlyphDelta(delta.Get());
        break;
    }
    default:
        // Turns wrapping off but passes the present measure along, so the frame keeps its stored
        // width.
        ApplyMeasure(pText->GetTextAtt() != nullptr ? pText->GetTextAtt()->GetMeasure() : 0, false);
        return;
    }
    m_pView->GetSelection()->SetDirty();
}

// --- feedback --------------------------------------------------------------------------

void CTextNodeMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    // Draws in one of two forms: the preview of the running drag, or the resting handles, nodes
    // and rotation handle. Drags that belong to the base class are passed on before anything is
    // drawn.
    CArtTextDo* pText = GetText();
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr;
    if (m_bDragging && (m_nHitCode < HitLeading || m_nHitCode > HitCharacterMarquee)) {
        CNodeMt::DrawFeedback(pView, pScreen, erasing);
        return;
    }
    if (pText == nullptr || hdc == nullptr || pSelection == nullptr || !IsSpreadVisible(pSelection->GetSpreadIndex()))
        return;
    CDC& dc = *CDC::FromHandle(hdc);
    Q2DLtGeneral toWindow = TextToLayout(*pText);
    // Appends the view's mapping, so points in text units go straight to window pixels in one
    // step.
    toWindow += pView->m_ltLayoutToWindow;
    CPen pen(PS_DOT, 1, m_handleColour);
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    // In this mode, drawing the same shape twice restores the pixels beneath, and black inverts
    // them. Erasing therefore depends on repeating exactly the same drawing with unchanged
    // members.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    const auto square = [&dc](const CPoint& at, int half, bool filled) {
        CGdiObject* pOldFill = dc.SelectStockObject(filled ? BLACK_BRUSH : NULL_BRUSH);
        // GDI leaves out the right and bottom edges of a rectangle, so the extra 1 centres the
        // square on the point: a half of 2 gives 5 by 5 pixels.
        dc.Rectangle(at.x - half, at.y - half, at.x + half + 1, at.y + half + 1);
        dc.SelectObject(pOldFill);
    };
    if (m_bDragging && m_nHitCode >= HitMoveCharacters) {
        CGdiObject* pBlack = dc.SelectStockObject(BLACK_PEN);
        if (m_nHitCode == HitCharacterMarquee) {
            // The marquee and the nodes it takes.
            CRect window = m_dragRect;
            toWindow.ApplyToMaxRect(window);
            window.NormalizeRect();
            // DrawFocusRect inverts pixels by itself, so it too disappears when drawn a second
            // time.
            dc.DrawFocusRect(window);
            for (const Character& character : m_characters) {
                CPoint at = character.node;
                toWindow.ApplyTo(at);
                square(at, 2, character.selected);
            }
        } else if (m_nHitCode == HitMoveCharacters) {
            // The selected nodes where the move puts them.
            for (const Character& character : m_characters)
                if (character.selected) {
                    // The move is added in text units before the conversion, so it follows the
                    // text's own rotation and scale.
                    CPoint at = character.node + m_charOffset;
                    toWindow.ApplyTo(at);
                    square(at, 2, true);
                }
        } else if (m_nHot >= 0 && m_nHot < static_cast<int>(m_characters.size())) {
            // The character's upright from its node at the new angle.
            const CPoint node = m_characters[static_cast<size_t>(m_nHot)].node;
            Q2DDblSize reach(m_pView->WindowToLayoutLength(kRotationReach), 0.0);
            TextToLayout(*pText).GetInverse().ApplyTo(reach);
            const double length = std::hypot(reach.cx, reach.cy);
            // m_nAngle is in hundredths of a degree, hence 100 here where GetRotationHandle
            // divides tenths by 10. The 90 degrees again point the line upright from the baseline.
            const double angle = (m_nAngle / 100.0 + 90.0) * kPi / 180.0;
            POINT ends[2] = { { node.x, node.y },
                              { node.x + static_cast<LONG>(std::lround(length * std::cos(angle))),
                                node.y - static_cast<LONG>(std::lround(length * std::sin(angle))) } };
            toWindow.ApplyTo(ends, 2);
            CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
            CPen* pOld = dc.SelectObject(&blue);
            dc.MoveTo(ends[0]);
            dc.LineTo(ends[1]);
            // The blue pen is local to this branch and must leave the device context before it is
            // destroyed. The small square is then drawn with the black pen again.
            dc.SelectObject(pOld);
            square(ends[1], 2, false);
        }
        dc.SelectObject(pBlack);
    } else if (m_bDragging) {
        // The box the drag gives.
        POINT corners[5] = { { m_dragRect.left, m_dragRect.top }, { m_dragRect.right, m_dragRect.top },
                             { m_dragRect.right, m_dragRect.bottom }, { m_dragRect.left, m_dragRect.bottom },
                             { m_dragRect.left, m_dragRect.top } };
        // Each corner is converted separately, so the outline of a rotated or skewed text is drawn
        // slanted. The fifth point repeats the first to close it.
        toWindow.ApplyTo(corners, 5);
        dc.Polyline(corners, 5);
    } else {
        CPoint points[3];
        GetHandles(*pText, points);
        toWindow.ApplyTo(points, 3);
        CGdiObject* pBlack = dc.SelectStockObject(BLACK_PEN);
        for (const CPoint& at : points)
            dc.Rectangle(at.x - 3, at.y - 3, at.x + 3, at.y + 3);
        // A node on each character, filled when selected.
        for (const Character& character : GetCharacters()) {
            CPoint at = character.node;
            toWindow.ApplyTo(at);
            square(at, 2, character.selected);
        }
        CPoint handle;
        if (GetRotationHandle(handle)) {
            // The search can't fail here: GetRotationHandle returned true only after finding a
            // selected character in this same list.
            const auto selected = std::find_if(m_characters.begin(), m_characters.end(), [](const Character& c) { return c.selected; });
            POINT ends[2] = { { selected->node.x, selected->node.y }, { handle.x, handle.y } };
            toWindow.ApplyTo(ends, 2);
            dc.SelectObject(&pen);
            dc.MoveTo(ends[0]);
            dc.LineTo(ends[1]);
            dc.SelectStockObject(BLACK_PEN);
            square(ends[1], 2, false);
        }
        dc.SelectObject(pBlack);
    }
    // The old drawing mode and objects go back in before the function returns, because the dotted
    // pen is destroyed there and must not still be selected.
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

bool CTextNodeMt::GetCursor(HCURSOR& cursor)
{
    // Covers hovering over a handle and the tool's own drags except the marquee, whose code lies
    // past the range and so gets the base class cursor.
    if (m_nHitCode != HitHandle && (m_nHitCode < HitLeading || m_nHitCode > HitRotateCharacter))
        return CNodeMt::GetCursor(cursor);
    cursor = nullptr;
    const UINT id = m_nKind == HandleLetterSpacing ? 529
                    : m_nKind == HandleMeasure     ? 528
                    : m_nKind == HandleRotation || m_nKind == HandleCharacter ? 206
                                                   : 530;
    if (CPreferences::View().IsHelpfulCursors() && AfxGetApp() != nullptr)
        cursor = AfxGetApp()->LoadCursor(id);
    // Reached when helpful cursors are switched off or the resource didn't load, so the caller
    // still gets a usable cursor.
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_CROSS);
    return true;
}

bool CTextNodeMt::GetStatusText(CString& text, CSelectionBox& box)
{
    // Handled before the switch, because a marquee starts away from any handle and has no kind to
    // choose by. The count shown follows the nodes as they are taken.
    if (m_nHitCode == HitCharacterMarquee) {
        FormatUnits(text, LoadToolText(IDS_TEXTNODE_SELECTING), m_nSelected);
        return true;
    }
    if (m_nHitCode != HitHandle && (m_nHitCode < HitLeading || m_nHitCode > HitRotateCharacter))
        return CNodeMt::GetStatusText(text, box);
    switch (m_nKind) {
    case HandleRotation:
    case HandleCharacter: {
        CArtTextDo* pText = GetText();
        CPoint offset(0, 0);
        int angle = m_nAngle;
        if (pText != nullptr && m_nHot >= 0 && m_nHot < static_cast<int>(GetCharacters().size())) {
            const Story::CGlyphAtts& atts = pText->GetTextAtt()->GetStory()->GetGlyphAtts(m_characters[static_cast<size_t>(m_nHot)].glyph);
            offset = atts.GetAbsOffset();
            // At rest the angle is read from the story, in tenths, and scaled to hundredths.
            // During a drag the story still holds the old rotation, so the preview in m_nAngle is
            // kept.
            if (!m_bDragging)
                angle = atts.GetInt(Story::GlyphIntRotation) * 10;
        }
        // The story's offset hasn't changed yet, so the move in progress is added to it. The sign
        // of y is turned because stored offsets run up and the drag runs down.
        if (m_bDragging && m_nHitCode == HitMoveCharacters)
            offset += CSize(m_charOffset.cx, -m_charOffset.cy);
        text = FormatEachInUnits(LoadToolText(IDS_TEXTNODE_OFFSET),
                                 { { kUnitPoints, static_cast<double>(offset.x) }, { kUnitPoints, static_cast<double>(offset.y) },
                                   { kUnitDegrees, static_cast<double>(angle) } });
        return true;
    }
    case HandleLeading:
        FormatRatio(text, IDS_TEXTNODE_LEADING, m_dScale);
        return true;
    case HandleLetterSpacing:
        FormatRatio(text, IDS_TEXTNODE_LETTER_SPACING, m_dSpacing);
        return true;
    default: {
        const CString wrapping = LoadToolText(m_bWrapping ? IDS_TEXTNODE_ON : IDS_TEXTNODE_OFF);
        FormatUnits(text, LoadToolText(IDS_TEXTNODE_MEASURE), static_cast<double>(m_nMeasure),
                    static_cast<LPCWSTR>(wrapping));
        return true;
    }
    }
}
