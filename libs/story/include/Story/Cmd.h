// Text commands on the common library's command machinery. A command is
// done on a selection (the target of QCCmd::BaseDo), keeps a copy of it,
// and undoes exactly what it changed.
#pragma once

#include "GlyphAtts.h"
#include "ParaAtts.h"
#include "Selection.h"
#include "StoryForward.h"

#include <Common/Cmd.h>
#include <Kernel/Ptr.h>

#include <vector>

namespace Story {

class CCmd : public QCCmd
{
    DECLARE_DYNAMIC(CCmd)
public:
    bool CanBaseDo(CObject* target) const override;
    bool CanUndo() const override { return true; }
    bool IsEdit() const override { return true; }
    void BaseDo(CObject* target) override;
    void Undo() override;
    void Redo() override;

protected:
    virtual void Apply(CSelection& selection) = 0;
    virtual void Unapply(CSelection& selection) = 0;

private:
    CSelection m_selection;
};

class CCmdWithSelection : public CCmd
{
    DECLARE_DYNAMIC(CCmdWithSelection)
};

// The glyph attributes of a range, kept to be put back exactly.
class CUndoGlyphAtts
{
public:
    void StoreRange(const CStory& story, int first, int last);
    void RestoreRange(CStory& story) const;
    bool IsEmpty() const { return m_atts.empty(); }

private:
    int m_first { 0 };
    std::vector<Kernel::CPtr<CGlyphAtts>> m_atts;
};

class CCmdApplyGlyphDelta : public CCmdWithSelection
{
public:
    explicit CCmdApplyGlyphDelta(CGlyphAttsDelta* pDelta) : m_delta(pDelta) {}
    QCCmd* Clone() const override { return new CCmdApplyGlyphDelta(m_delta); }

protected:
    void Apply(CSelection& selection) override;
    void Unapply(CSelection& selection) override;

private:
    Kernel::CPtr<CGlyphAttsDelta> m_delta;
    CUndoGlyphAtts m_undo;
};

// Each paragraph of the selection formatted by FormatPara.
class CCmdFormatAll : public CCmdWithSelection
{
    DECLARE_DYNAMIC(CCmdFormatAll)
protected:
    // Fills the delta for one paragraph's attributes.
    virtual void FormatPara(const CParaAtts& atts, CParaAttsDelta& delta) = 0;
    void Apply(CSelection& selection) override;
    void Unapply(CSelection& selection) override;

private:
    int m_firstPara { 0 };
    std::vector<Kernel::CPtr<CParaAtts>> m_old;
};

class CCmdApplyParaDelta : public CCmdFormatAll
{
public:
    explicit CCmdApplyParaDelta(CParaAttsDelta* pDelta) : m_delta(pDelta) {}
    QCCmd* Clone() const override { return new CCmdApplyParaDelta(m_delta); }

protected:
    void FormatPara(const CParaAtts& atts, CParaAttsDelta& delta) override;

private:
    Kernel::CPtr<CParaAttsDelta> m_delta;
};

// Replaces the selection by text in the attributes at its start; afterwards
// the selection is the inserted text.
class CCmdInsertGlyphs : public CCmdWithSelection
{
public:
    explicit CCmdInsertGlyphs(const CString& text) : m_text(text) {}
    QCCmd* Clone() const override { return new CCmdInsertGlyphs(m_text); }
    const CString& GetText() const { return m_text; }

protected:
    void Apply(CSelection& selection) override;
    void Unapply(CSelection& selection) override;

private:
    CString m_text;
    int m_first { 0 };
    int m_insertedEnd { 0 };
    Kernel::CPtr<CStory> m_removed;  // the replaced text with its attributes
};

// The whole text of the selection's story, with its glyph and paragraph
// attributes, replaced by a copy of another story's (an edited copy);
// afterwards the selection is a caret at the end.
class CCmdReplaceStory : public CCmdWithSelection
{
public:
    explicit CCmdReplaceStory(const CStory& replacement);
    QCCmd* Clone() const override { return new CCmdReplaceStory(*m_new); }

protected:
    void Apply(CSelection& selection) override;
    void Unapply(CSelection& selection) override;

private:
    Kernel::CPtr<CStory> m_new;
    Kernel::CPtr<CStory> m_old;
};

// Scales font sizes (by the mean of x and y) and the width attribute (x / y).
class CCmdScaleText : public CCmdWithSelection
{
public:
    CCmdScaleText(double sx, double sy) : m_sx(sx), m_sy(sy) {}
    QCCmd* Clone() const override { return new CCmdScaleText(m_sx, m_sy); }

    // The attributes scaled as the command scales a glyph's.
    CGlyphAtts* Scale(const CGlyphAtts& atts) const;

protected:
    void Apply(CSelection& selection) override;
    void Unapply(CSelection& selection) override;

private:
    double m_sx, m_sy;
    CUndoGlyphAtts m_undo;
};

} // namespace Story
