// Page marks on a printed sheet: crop marks at the corners of every placed
// page (render mode 2) and registration targets at the middle of each side
// (render mode 3), drawn in the registration colour outside the pages. The
// marks are drawn only when the print settings ask for them.
#pragma once

#include "QuarnUiGdiForward.h"

namespace QuarnGDI {
class CRenderContextStack;
}

namespace QuarnUiGdi {

class CPageMarksHelper
{
public:
    enum RenderMode : int { ModeCropMarks = 2, ModeRegistration = 3 };

    explicit CPageMarksHelper(const CDocPrintInfo& info);

    // Draws the marks of one mode for the sheet; nothing when marks are off.
    void Draw(QuarnGDI::CRenderContextStack& stack, const CImposition& imposition, int sheet, int renderMode) const;

    // Mark geometry in document units: the gap between a page and its marks
    // and their length.
    static constexpr int kMarkGap = 9000;
    static constexpr int kMarkLength = 27000;

private:
    bool m_marks { false };
};

} // namespace QuarnUiGdi
