// One object of every class the procedural sources store: the three source
// sets (the title with a column of a few styled runs), a brush, a pen and a
// title run attribute.
#pragma once

#include "effects/draw/Pen.h"
#include "effects/sources/ColourParams.h"
#include "effects/sources/QuickShapeParams.h"
#include "effects/sources/TextParams.h"
#include "effects/text/TextFillAtt.h"
#include "effects/text/TextPenAtt.h"
#include "effects/text/TextTransAtt.h"

#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <Story/ParaAtts.h>
#include <Story/Story.h>

#include <Q2DQuickShape.h>

#include <memory>
#include <vector>

// Builds sample objects for the seeds, so each value here exists to be stored and read back.
// SourceSets() returns a colour set, a shape set and a title set, in that order, held by counted
// pointers. SourceObjects() returns loose drawing objects, owned singly. The source seed maker
// numbers its files by walking the first list and then the second, with the title's column getting
// a file of its own after the title, so a new entry in the middle shifts the numbers after it.
inline std::vector<Kernel::CPtr<QuarnAV::CSourceParams>> SourceSets()
{
    using namespace QuarnAV;
    std::vector<Kernel::CPtr<CSourceParams>> sets;
    Kernel::CPtr<Sources::CColourParams> colour(new Sources::CColourParams);
    colour->SetCutOutRect(Q2DDblRect(0.25, 0.75, 0.25, 0.75));
    sets.emplace_back(colour);
    Kernel::CPtr<Sources::CQuickShapeParams> shape(new Sources::CQuickShapeParams);
    shape->GetQuickShape()->GetParam(0).SetValue(40);
    QuarnGDI::CFillLinear linear;
    shape->SetFill(&linear);
    sets.emplace_back(shape);
    Kernel::CPtr<CTextManager> manager(new CTextManager);
    Kernel::CPtr<CTextColumn> column(new CTextColumn(manager));
    Story::CStory* story = column->GetStory();
    story->Insert(0, CString(L"Fuzzed\t1.5\r\ntitle\tend"), story->GetDefaultGlyphAtts());
    Story::CGlyphAttsDelta delta;
    Kernel::CPtr<Story::CColorAtt> att(new CTextFillAtt(CBrush(RGB(255, 0, 0)), CPen(100.0, RGB(0, 0, 255))));
    att->MakeImmutable();
    delta.SetColorAtt(att);
    // Both glyph deltas meet on purpose: this one starts at 0 with 3, the next starts at 2, so
    // character 2 gets the fill as well as the slot attributes.
    story->ApplyGlyphDelta(0, 3, delta);
    // The run attributes of their own slots, strike-out and tab stops with leaders.
    Story::CGlyphAttsDelta slots;
    slots.SetAtt(Story::GlyphAttTransparency, new CTextTransAtt(BYTE(100)));
    slots.SetAtt(Story::GlyphAttPen, new CTextPenAtt(CPen(50.0, RGB(0, 255, 0))));
    slots.SetInt(Story::GlyphIntStrikeOut, 1);
    story->ApplyGlyphDelta(2, 9, slots);
    Kernel::CPtr<Story::CTabStopsDelta> tabs(new Story::CTabStopsDelta);
    // The first paragraph has a tab before 1.5, which gives a decimal stop a point to align on.
    // The two stops differ in position, alignment, leader kind and leader character, so mixing
    // them up in storage would show.
    tabs->SetStop({ 200000, Story::TabDecimal, Story::LeaderChars, L'.' });
    tabs->SetStop({ 400000, Story::TabRight, Story::LeaderThickLine, L'-' });
    Story::CParaAttsDelta para;
    para.SetTabStopsDelta(tabs);
    story->ApplyParaDelta(0, 2, para);
    Kernel::CPtr<Sources::CTextParams> text(new Sources::CTextParams);
    text->SetColumn(column);
    Sources::CTextParams::CData data;
    data.SetScroll(Sources::CTextParams::Scroll_Up);
    text->SetData(data);
    sets.emplace_back(text);
    return sets;
}

// Hands out each object as a CObject, the form that the archive's object operators take; the
// virtual destructor of CObject lets unique_ptr delete the real class. The seed maker numbers
// these six 4 to 9, after the three sets and the column.
inline std::vector<std::unique_ptr<CObject>> SourceObjects()
{
    using namespace QuarnAV;
    std::vector<std::unique_ptr<CObject>> objects;
    objects.emplace_back(new CBrush(QuarnGDI::CFillLinear(), QuarnGDI::CTransparencyFlat(100)));
    objects.emplace_back(new CPen(2.5, RGB(1, 2, 3)));
    objects.emplace_back(new CTextFillAtt(CBrush(RGB(9, 8, 7)), CPen(1.0, RGB(0, 0, 0))));
    // Kept as a typed pointer first, because SetFill has to be called before the list takes
    // ownership as plain CObject. It differs from the entry above in having its fill replaced
    // together with a box, here 400 by 40.
    auto* moved = new CTextFillAtt(RGB(1, 2, 3));
    const CRect box(0, 0, 400, 40);
    moved->SetFill(QuarnGDI::CFillLinear(), &box);
    objects.emplace_back(moved);
    objects.emplace_back(new CTextTransAtt(QuarnGDI::CTransparencyFlat(60)));
    objects.emplace_back(new CTextPenAtt(CPen(2.0, RGB(4, 5, 6))));
    return objects;
}
