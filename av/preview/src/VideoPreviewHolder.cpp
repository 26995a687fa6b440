/*
 * Ties a preview host's window to the engine's window handler, which Init obtains. Without an
 * engine there is no handler and the other calls do nothing.
 */
#include <AVPreview/VideoPreviewHolder.h>

#include "engine/RenderEngine.h"
#include "engine/preview/VideoWindowHandler.h"

#include <windows.h>

namespace QuarnAV {

void CVideoPreviewHolder::Init(CRenderEngine* engine, const CPreviewOptions& options)
{
    m_engine = engine;
    m_handler = engine ? engine->SetPreviewOptions(options) : nullptr;
    HWND window = m_handler ? GetHWND() : nullptr;
    // The window may not exist yet; OnParentShow then hands it over later.
    if (window && ::IsWindow(window))
        m_handler->SetDisplayWindow(window);
}

void CVideoPreviewHolder::SetViewTransform(const Q2DLtGeneral& transform, bool repaint)
{
    if (m_handler)
        m_handler->SetViewTransform(transform, repaint);
}

void CVideoPreviewHolder::OnParentShow(int, unsigned)
{
    if (!m_handler)
        return;
    // Asks the window itself, as IsWindowVisible also counts hidden ancestors; a hidden window
    // detaches the display.
    if (HWND window = GetHWND())
        m_handler->SetDisplayWindow(::IsWindowVisible(window) ? window : nullptr);
}

void CVideoPreviewHolder::OnParentDestroy()
{
    if (m_handler)
        m_handler->SetDisplayWindow(nullptr);
}

} // namespace QuarnAV
