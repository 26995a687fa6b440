// CTransSwatch: the swatch window of transparency cells (black through each
// transparency over a checkerboard), as the transparency flyouts show them.
#pragma once

#include <QuarnUiGdi/FillSwatch.h>

namespace QuarnUiGdi {

class CTransSwatch : public CFillSwatch
{
    DECLARE_DYNAMIC(CTransSwatch)
public:
    // A cell of a copy of the transparency; its index.
    int AddTransparency(const QuarnGDI::CFill& transparency, LPCTSTR tooltip = nullptr);
};

} // namespace QuarnUiGdi
