// CRenderer: something that draws on a render-context stack when asked (a
// view's renderer, the print renderer).
#pragma once
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CRenderer {
public:
    virtual ~CRenderer() = default;
    virtual void Render(CRenderContextStack *pStack) = 0;
};

}  // namespace QuarnGDI
