// CCmdOffsetAndAngle: moves (mode 0) or turns (mode 1) single characters of
// a story, or resets both (mode 2); undo puts back the attributes of the
// whole range from the first to the last character exactly.
#pragma once

#include <Story/Cmd.h>

#include <vector>

class CCmdOffsetAndAngle : public Story::CCmdWithSelection
{
    DECLARE_DYNAMIC(CCmdOffsetAndAngle)
public:
    enum Mode { ModeMove = 0, ModeTurn = 1, ModeReset = 2 };

    CCmdOffsetAndAngle() : m_mode(ModeReset) {}
    CCmdOffsetAndAngle(int dx, int dy) : m_mode(ModeMove), m_dx(dx), m_dy(dy) {}
    explicit CCmdOffsetAndAngle(int angle) : m_mode(ModeTurn), m_angle(angle) {}

    // Glyph indices of the story, ascending.
    void AddGlyph(int index) { m_glyphs.push_back(index); }
    QCCmd* Clone() const override;
    CString GetDescription(int maxLength) const override;
    // The change of one character with these attributes.
    Story::CGlyphAttsDelta* MakeDelta(const Story::CGlyphAtts& atts) const;

protected:
    void Apply(Story::CSelection& selection) override;
    void Unapply(Story::CSelection& selection) override;

private:
    // Tells the root's listeners that glyphs first..last changed their attributes.
    static void SendChange(const Story::CSelection& selection, int first, int last);
    int m_mode;
    std::vector<int> m_glyphs;
    Story::CUndoGlyphAtts m_undo;
    int m_dx { 0 }, m_dy { 0 };
    int m_angle { 0 };  // hundredths of a degree
};
