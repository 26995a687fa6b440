/*
 * Gathers what the glyph and paragraph sets of text frames have in common and lays it over the
 * whole text of another frame. TakeFrom starts from empty ranges and AddFrom adds a frame's sets
 * to them; ApplyTo turns the ranges into deltas for the target story. The sets added last are
 * remembered beside the ranges, so code that replaces a range must forget its set too.
 */
#include "model/defaults/TextAtts.h"

#include "model/objects/FilledDo.h"
#include "model/objects/text/TextAtt.h"

#include <Common/FF.h>
#include <Story/Root.h>
#include <Story/Selection.h>
#include <Story/Story.h>

#include <algorithm>

IMPLEMENT_SERIAL(CTextAtts, CObject, VERSIONABLE_SCHEMA | 11)

namespace {

constexpr int kOldestTextAttsSchema = 10;
constexpr int kTextAttsSchema = 11;

}  // namespace

CTextAtts::CTextAtts(const Story::CRoot* pRoot, bool frameText) : m_frame(!frameText)
{
    // A throwaway story supplies the starting sets, so a new object already has glyph and
    // paragraph values to apply.
    Kernel::CPtr<Story::CStory> sample(pRoot != nullptr ? pRoot->NewStory() : new Story::CStory);
    m_glyphs = new Story::CGlyphAttsRange(sample->GetDefaultGlyphAtts());
    m_paras = new Story::CParaAttsRange(sample->GetParaAtts(0));
}

// The ranges are cloned, so the copy can change without touching the source. The last-added sets
// start out null, which costs at most a repeated Add.
CTextAtts::CTextAtts(const CTextAtts& other)
    : CObject(), m_glyphs(new Story::CGlyphAttsRange(*other.m_glyphs)),
      m_paras(new Story::CParaAttsRange(*other.m_paras)), m_frame(other.m_frame)
{
}

CTextAtts& CTextAtts::operator=(const CTextAtts& other)
{
    if (this != &other) {
        m_glyphs = new Story::CGlyphAttsRange(*other.m_glyphs);
        m_paras = new Story::CParaAttsRange(*other.m_paras);
        m_frame = other.m_frame;
        // The remembered sets went into the old ranges; if they were kept, a later add could skip
        // a set the new ranges never took.
        ForgetLastAdded();
    }
    return *this;
}

bool CTextAtts::operator==(const CTextAtts& other) const
{
    return *m_glyphs == *other.m_glyphs && *m_paras == *other.m_paras && m_frame == other.m_frame;
}

void CTextAtts::ForgetLastAdded()
{
    m_lastGlyphs = nullptr;
    m_lastParas = nullptr;
}

void CTextAtts::AddGlyphs(Story::CGlyphAtts* pAtts)
{
    // Compares addresses, not values. Glyphs with the sets A, A, B, A lead to three adds: A, B and
    // A again.
    if (pAtts == m_lastGlyphs.Get())
        return;
    m_glyphs->Add(*pAtts);
    m_lastGlyphs = pAtts;
}

void CTextAtts::AddParas(Story::CParaAtts* pAtts)
{
    if (pAtts == m_lastParas.Get())
        return;
    m_paras->Add(*pAtts);
    m_lastParas = pAtts;
}

void CTextAtts::TakeFrom(CTextAtt& frame)
{
    m_glyphs = new Story::CGlyphAttsRange;
    m_paras = new Story::CParaAttsRange;
    // Must come before AddFrom, or a frame whose first set was the last one added before would
    // have that set skipped and missing from the new range.
    ForgetLastAdded();
    // Assigned before AddFrom, so that its closing Merge meets this frame's own settings and not
    // those of an earlier one.
    m_frame = frame.GetSettings();
    AddFrom(frame);
}

void CTextAtts::TakeFromSelection(CTextAtt& frame)
{
    m_glyphs = new Story::CGlyphAttsRange;
    m_paras = new Story::CParaAttsRange;
    ForgetLastAdded();
    m_frame = frame.GetSettings();
    const Story::CSelection& selection = frame.GetSelection();
    const Story::CStory* pStory = selection.GetStory();
    // Without a story the frame settings are already taken, but both ranges stay empty.
    if (pStory == nullptr)
        return;
    if (selection.IsEmpty())
        m_glyphs->Add(selection.GetCurrentGlyphAtts());
    else
        m_glyphs->AddStory(*pStory, selection.GetFirst(), selection.GetLast());
    // The paragraphs from the one the selection starts in to the one its last glyph is in.
    const int firstPara = pStory->GetLogPos(selection.GetFirst()).para;
    // A selection from 5 to 9 looks up glyph 8, so one that ends just where a paragraph begins
    // leaves that paragraph out. For an empty selection at 5 the maximum keeps the position at 5
    // instead of 4.
    const int lastPara = pStory->GetLogPos(std::max(selection.GetFirst(), selection.GetLast() - 1)).para;
    m_paras->AddStory(*pStory, firstPara, lastPara + 1);
}

void CTextAtts::AddFrom(CTextAtt& frame)
{
    Story::CStory* pStory = frame.GetStory();
    if (pStory == nullptr)
        return;
    // The client glyphs, read off the paragraphs in their order: each
    // paragraph's characters and end mark, the last end mark left out.
    const int count = pStory->GetClientGlyphCount();
    // An empty text has no glyph to read, so the story's default set stands in for it.
    if (count == 0)
        AddGlyphs(const_cast<Story::CGlyphAtts*>(&pStory->GetDefaultGlyphAtts()));
    // Counts across paragraphs while offset restarts in each. The paragraphs "ab" and "c" hold 3 +
    // 2 places; with a client count of 4 the loop stops before the second end mark.
    int glyph = 0;
    for (int p = 0; p < pStory->GetParagraphCount() && glyph < count; ++p) {
        const Story::CParagraph& paragraph = pStory->GetParagraph(p);
        const size_t glyphs = paragraph.text.size() + 1;
        for (size_t offset = 0; offset < glyphs && glyph < count; ++offset, ++glyph)
            AddGlyphs(paragraph.atts[offset].Get());
    }
    for (int p = 0; p < pStory->GetParagraphCount(); ++p)
        AddParas(const_cast<Story::CParaAtts*>(&pStory->GetParaAtts(p)));
    m_frame.Merge(frame.GetSettings());
}

void CTextAtts::ApplyGlyphDelta(const Story::CGlyphAttsDelta& delta)
{
    // The delta needs one complete set to work on: the range's values, or a fresh set if the range
    // is empty. The range is then rebuilt from the single result.
    const Kernel::CPtr<Story::CGlyphAtts> base(m_glyphs->IsEmpty() ? new Story::CGlyphAtts
                                                                   : new Story::CGlyphAtts(*m_glyphs->GetValues()));
    const Kernel::CPtr<Story::CGlyphAtts> changed(delta.Apply(*base));
    m_glyphs = Kernel::CPtr<Story::CGlyphAttsRange>(new Story::CGlyphAttsRange(*changed));
    m_lastGlyphs = nullptr;
}

void CTextAtts::ApplyTo(CTextAtt& frame) const
{
    // Wrapping stays the object's own (artistic text never becomes frame
    // text), and so does its measure; mixed alignments change nothing.
    int mask = CTextAtt::MaskScaleWithFrame | CTextAtt::MaskMargins;
    if (m_frame.artisticAlign != CTextFrameSettings::Mixed)
        mask |= CTextAtt::MaskArtisticAlign;
    if (m_frame.vAlign != CTextFrameSettings::Mixed)
        mask |= CTextAtt::MaskVAlign;
    frame.ApplySettings(m_frame, mask);
    Story::CStory* pStory = frame.GetStory();
    if (pStory == nullptr)
        return;
    Kernel::CPtr<Story::CParaAttsDelta> paras(m_paras->MakeDelta());
    if (!paras->IsEmpty())
        pStory->ApplyParaDelta(0, pStory->GetParagraphCount(), *paras);
    Kernel::CPtr<Story::CGlyphAttsDelta> glyphs(m_glyphs->MakeDelta());
    if (!glyphs->IsEmpty()) {
        // The client count leaves out the last end mark; adding 1 brings it in, so 4 client glyphs
        // give the span 0 to 5.
        pStory->ApplyGlyphDelta(0, pStory->GetClientGlyphCount() + 1, *glyphs);
        // The story's default set takes the same changes, which is what reaches a text that has no
        // glyphs yet.
        Kernel::CPtr<Story::CGlyphAtts> defaults(glyphs->Apply(pStory->GetDefaultGlyphAtts()));
        pStory->SetDefaultGlyphAtts(defaults);
    }
    // The layout was made with the old attributes, so it is dropped before the owner is told to
    // redraw.
    frame.Uncompose();
    if (CFilledDo* pOwner = frame.GetOwner())
        pOwner->InvalidateAll();
}

void CTextAtts::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, kOldestTextAttsSchema, kTextAttsSchema);
    // Storing writes the members themselves. Loading fills new ranges and a copy of the settings,
    // so an exception on the way leaves this object as it was.
    Kernel::CPtr<Story::CGlyphAttsRange> glyphs = ar.IsStoring() ? m_glyphs.Get() : new Story::CGlyphAttsRange;
    Kernel::CPtr<Story::CParaAttsRange> paras = ar.IsStoring() ? m_paras.Get() : new Story::CParaAttsRange;
    glyphs->Serialize(ar);
    paras->Serialize(ar);
    CTextFrameSettings frame = m_frame;
    if (schema >= 11) {
        frame.Serialize(ar);
    } else {
        // The byte is read only to move past it; the frame settings this object had before loading
        // remain.
        BYTE flag = 0;
        QCFF::Serialize(ar, flag);
    }
    if (ar.IsStoring())
        return;
    // An empty range would leave new text nothing to take.
    if (glyphs->IsEmpty() || paras->IsEmpty())
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    m_glyphs = glyphs;
    m_paras = paras;
    m_frame = frame;
    ForgetLastAdded();
}
