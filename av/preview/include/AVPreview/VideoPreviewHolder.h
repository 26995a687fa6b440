// Binds one engine to one place on screen: asks the engine for a preview and
// hands the preview's window handler the window, its visibility and the view
// transform. The holder owns neither the engine nor the handler: the handler
// lives as long as the engine keeps the preview that returned it, so a host
// calls OnParentDestroy before the engine changes its preview or goes away.
#pragma once

#include "engine/preview/PreviewOptions.h"

#include <Q2DLtGeneral.h>
#include <atltypes.h>
#include <windef.h>

class CDC;
class CWnd;

namespace QuarnAV {

class CRenderEngine;
class CVideoWindowHandler;

class CVideoPreviewHolder
{
public:
    virtual ~CVideoPreviewHolder() = default;

    virtual void Init(CRenderEngine* engine, const CPreviewOptions& options);
    virtual void MoveRect(const CRect& rect, bool repaint) = 0;
    virtual void GetRect(CRect* rect) = 0;
    virtual void SetViewTransform(const Q2DLtGeneral& transform, bool repaint);
    virtual void Invalidate() = 0;
    virtual void OnParentShow(int show, unsigned status);
    virtual void OnParentCreate(CWnd*, unsigned) {}
    virtual void OnParentPaint(CDC*, const CRect&) {}
    virtual void OnParentDestroy();

    CVideoWindowHandler* GetHandler() const { return m_handler; }

protected:
    virtual HWND GetHWND() = 0;

    CRenderEngine* m_engine { nullptr };
    CVideoWindowHandler* m_handler { nullptr };
};

} // namespace QuarnAV
