// CDrawModeColourCount: a draw mode of the bitmap render context that lists
// the colours drawn. While it is pushed on a CBitmapRC, every fill painted
// (an area's fill or a line's) reports each colour it holds; pictures report
// that they were drawn, since their pixels may need every ink. Transparencies
// are opacity levels and list nothing. The drawing itself goes on as usual.
//
// One colour is one colour value (class, value and tint); the first one met
// keeps its name. A colour that stands for another is listed as that one,
// under its own name.
#pragma once
#include <afxstr.h>
#include <windef.h>
#include <vector>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CDrawModeColourCount {
public:
    // What the flag byte reports.
    enum : BYTE {
        Flag_Pictures = 0x01,  // a picture was drawn: its colours are not listed
    };

    // With findDarkest the darkest colour found leads the list.
    explicit CDrawModeColourCount(bool findDarkest = false);
    ~CDrawModeColourCount();
    CDrawModeColourCount(const CDrawModeColourCount &) = delete;
    CDrawModeColourCount &operator=(const CDrawModeColourCount &) = delete;

    void AddFill(const CFill &fill);
    void AddColour(const CColour &colour);
    void AddPicture() { m_flags |= Flag_Pictures; }

    // The colours in the order met.
    int GetUsedCount() const { return static_cast<int>(m_colours.size()); }
    const CColour *GetUsedColour(int i) const;
    // Hands the colours to the caller, who deletes them, the darkest first
    // when asked; the list is left empty.
    std::vector<CColour *> TakeUsedColours();
    BYTE GetFlags() const { return m_flags; }

private:
    bool m_findDarkest;
    BYTE m_flags { 0 };
    std::vector<CColour *> m_colours;
    int m_darkest { -1 };
};

}  // namespace QuarnGDI
