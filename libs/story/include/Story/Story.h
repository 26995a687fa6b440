// CStory: the text of one flow: paragraphs of characters, each character
// with its glyph attributes and each paragraph with its paragraph
// attributes, plus the layouts that place it. Glyphs are counted across the
// story: a paragraph's characters, then its end mark; the last paragraph's
// end mark is the story end and not a client glyph.
#pragma once

#include "GlyphAtts.h"
#include "ParaAtts.h"
#include "StoryForward.h"

#include <Kernel/Ptr.h>
#include <afx.h>

#include <string>
#include <vector>

namespace Story {

struct CLogPos
{
    int para { 0 };
    int offset { 0 };  // the paragraph's length names its end mark
    bool operator==(const CLogPos& o) const { return para == o.para && offset == o.offset; }
};

struct CParagraph
{
    std::wstring text;
    std::vector<Kernel::CPtr<CGlyphAtts>> atts;  // one per character and one for the end mark
    Kernel::CPtr<CParaAtts> para;
};

class CStory : public CObject, public Kernel::CRefCount
{
    DECLARE_SERIAL(CStory)
public:
    CStory();
    ~CStory() override;
    CStory(const CStory&) = delete;
    // Text and attributes (not layouts or root) of the other story.
    CStory& operator=(const CStory& other);
    // A copy with one layout like each of this story's.
    CStory* Clone() const;

    void SetText(const CString& text);
    CString GetText() const;
    // The text between two glyph indices, end marks as "\r\n".
    CString GetText(int first, int last) const;
    int GetClientGlyphCount() const;
    bool IsClientEmpty() const { return GetClientGlyphCount() == 0; }
    int GetParagraphCount() const { return static_cast<int>(m_paras.size()); }
    const CParagraph& GetParagraph(int i) const { return m_paras[static_cast<size_t>(i)]; }
    // Hints that the first paragraph's record is read soon; nothing changes.
    void PrefetchFirstParagraph() const
    {
        if (!m_paras.empty())
            __builtin_prefetch(m_paras.data());
    }

    CLogPos GetLogPos(int glyph) const;
    int GetGlyphIndex(const CLogPos& pos) const;
    // The character at a glyph (an end mark is '\r'; 0 past the end).
    wchar_t GetChar(int glyph) const;
    // A letter or digit: what counts as part of a word.
    bool IsWordPart(int glyph) const;
    const CGlyphAtts& GetGlyphAtts(int glyph) const;
    void SetGlyphAtts(int glyph, CGlyphAtts* pAtts);
    const CParaAtts& GetParaAtts(int para) const { return *m_paras[static_cast<size_t>(para)].para; }
    void SetParaAtts(int para, CParaAtts* pAtts);
    // The attributes new text takes in an empty story.
    const CGlyphAtts& GetDefaultGlyphAtts() const { return *m_defaultAtts; }
    void SetDefaultGlyphAtts(CGlyphAtts* pAtts);

    // Edits over glyph ranges first..last (last excluded).
    void ApplyGlyphDelta(int first, int last, const CGlyphAttsDelta& delta);
    void ApplyParaDelta(int firstPara, int lastPara, const CParaAttsDelta& delta);
    // Inserts text (line ends split paragraphs) with the given attributes.
    void Insert(int glyph, const CString& text, const CGlyphAtts& atts);
    void Delete(int first, int last);

    void Append(CLayout* pLayout);
    // The layout no longer places this story (null: every layout goes).
    void RemoveLayout(CLayout* pLayout);
    int GetLayoutCount() const { return static_cast<int>(m_layouts.size()); }
    CLayout* GetLayout(int i) const;
    CRoot* GetRoot() const { return m_pRoot; }
    void RemoveFromRoot();
    // Marks every layout for composing again.
    void Uncompose(bool = true);
    // Counts every change, so layouts know when they are stale.
    unsigned GetVersion() const { return m_version; }

    void Serialize(CArchive& ar) override;

private:
    friend class CRoot;
    void Changed();

    std::vector<CParagraph> m_paras;
    std::vector<Kernel::CPtr<CLayout>> m_layouts;
    Kernel::CPtr<CGlyphAtts> m_defaultAtts;
    CRoot* m_pRoot { nullptr };
    size_t m_rootSlot { 0 };  // where the root keeps it
    unsigned m_version { 1 };
};

} // namespace Story
