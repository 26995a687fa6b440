// CRenderer: something that draws on a render-context stack when asked (a
// view's renderer, the print renderer).
//
// A screen context may draw several tiles at once, on worker threads, when
// the renderer agrees for that update (BeginConcurrentRender, asked on the
// calling thread, answers true once whatever drawing would fill in lazily is
// filled in). Each tile's drawing then runs in two passes: pass 0 on the
// workers (each with a stack of its own over the same pixels, the tiles at
// once), then pass 1 on the calling thread for every tile (what needs the
// device, such as icons drawn through its DC); EndConcurrentRender follows.
// The two passes of a tile together draw what Render draws; nothing may
// change the drawn data meanwhile.
#pragma once
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CRenderer {
public:
    virtual ~CRenderer() = default;
    virtual void Render(CRenderContextStack *pStack) = 0;

    virtual bool BeginConcurrentRender() { return false; }
    virtual void RenderPass(CRenderContextStack *pStack, int pass) {}
    virtual void EndConcurrentRender() {}
};

}  // namespace QuarnGDI
