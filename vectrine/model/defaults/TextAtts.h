// CTextAtts: the text attributes of one kind of object in the defaults: what
// its glyphs and paragraphs have in common and the settings of its text
// frame. Taken from text objects, applied over the whole text of new ones.
#pragma once

#include "model/objects/text/TextFrameSettings.h"

#include <Kernel/Ptr.h>
#include <Story/GlyphAtts.h>
#include <Story/ParaAtts.h>
#include <afx.h>

class CTextAtt;

namespace Story {
class CGlyphAttsDelta;
class CRoot;
}

class CTextAtts : public CObject
{
    DECLARE_SERIAL(CTextAtts)
public:
    // The root's defaults (the engine's own without a root); frame text or
    // artistic settings.
    explicit CTextAtts(const Story::CRoot* pRoot = nullptr, bool frameText = false);
    CTextAtts(const CTextAtts& other);
    CTextAtts& operator=(const CTextAtts& other);

    const Story::CGlyphAttsRange& GetGlyphRange() const { return *m_glyphs; }
    const Story::CParaAttsRange& GetParaRange() const { return *m_paras; }
    const CTextFrameSettings& GetFrameSettings() const { return m_frame; }
    bool operator==(const CTextAtts& other) const;

    // The frame's settings and everything its story has in common.
    void TakeFrom(CTextAtt& frame);
    // What the frame's selection has: the glyphs selected (or those text
    // typed next takes), the paragraphs they touch, the frame's settings.
    void TakeFromSelection(CTextAtt& frame);
    // Adds another frame's differences: values it does not share become
    // mixed, alignments it does not share Mixed.
    void AddFrom(CTextAtt& frame);
    // The settings (but the measure), then the paragraph and glyph values
    // over the whole text and what new text in it takes.
    void ApplyTo(CTextAtt& frame) const;
    // The glyph values with the delta's changes (values that were mixed
    // become the changed set's).
    void ApplyGlyphDelta(const Story::CGlyphAttsDelta& delta);

    // Schema 11: the glyph range, the paragraph range and the frame
    // settings; schema 10 kept a byte in place of the settings.
    void Serialize(CArchive& ar) override;

private:
    // Adds a set unless it is the one these ranges took last: a set adds
    // the same again and again (sets are never changed once shared), and
    // the texts of a selection mostly share theirs run after run.
    void AddGlyphs(Story::CGlyphAtts* pAtts);
    void AddParas(Story::CParaAtts* pAtts);
    void ForgetLastAdded();

    Kernel::CPtr<Story::CGlyphAttsRange> m_glyphs;
    Kernel::CPtr<Story::CParaAttsRange> m_paras;
    CTextFrameSettings m_frame;
    // The sets last added to m_glyphs and m_paras, held so that no other
    // set takes their address.
    Kernel::CPtr<Story::CGlyphAtts> m_lastGlyphs;
    Kernel::CPtr<Story::CParaAtts> m_lastParas;
};
