/*
 * Draws one object with trial effects into an off-screen picture and paints that picture in a
 * small dialog window. SetObject has to come first, because SetEffects does nothing without the
 * holder made there. UpdatePreview then renders and asks for a repaint. OnPaint just shows the
 * kept picture, so a new object or new effects stay unseen until UpdatePreview runs.
 */
#include "dialogs/effects/EffectsPreview.h"

#include "dialogs/controls/Placeholder.h"
#include "importexport/export/LeadToolsImage.h"
#include "model/effects/DoFX.h"
#include "model/objects/BaseDo.h"

#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <Raster/LayerEffects.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 10;

} // namespace

BEGIN_MESSAGE_MAP(CEffectsPreview, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CEffectsPreview::CEffectsPreview() = default;

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs the full types.
CEffectsPreview::~CEffectsPreview() = default;

bool CEffectsPreview::Create(CWnd* pDialog, UINT placeholder)
{
    return CreateInPlaceOf(*this, pDialog, placeholder, WS_EX_STATICEDGE, WS_CHILD | WS_VISIBLE);
}

void CEffectsPreview::SetObject(CBaseDo* pObject)
{
    m_object = pObject;
    m_effects.reset(pObject != nullptr ? new CDoFX(pObject) : nullptr);
}

void CEffectsPreview::SetEffects(const Raster::CLayerEffects& effects)
{
    if (m_effects == nullptr)
        return;
    // The scaling switch belongs to the holder, not to the layer effects, so it is taken from the
    // object separately.
    if (const CDoFX* pOwn = m_object->GetEffectsHolder())
        m_effects->SetScaleWithObject(pOwn->GetScaleWithObject());
    m_effects->SetEffects(effects);
}

CRect CEffectsPreview::WorldRect(const CRect& client, const CRect& object)
{
    const int areaWidth = client.Width() - 2 * kMargin, areaHeight = client.Height() - 2 * kMargin;
    if (object.IsRectEmpty() || areaWidth <= 0 || areaHeight <= 0)
        return CRect(0, 0, 0, 0);
    // The smaller ratio lets both sides fit. A 220 x 120 client leaves 200 x 100; an object of (0,
    // 0, 400, 100) gives min(1, 0.5) = 0.5, so the client spans 440 x 240 units and the result is
    // (-20, -70, 420, 170).
    const double scale = std::min(double(areaHeight) / object.Height(), double(areaWidth) / object.Width());
    const double width = client.Width() / scale, height = client.Height() / scale;
    const double x = object.left + object.Width() / 2.0 - width / 2, y = object.top + object.Height() / 2.0 - height / 2;
    return CRect(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                 static_cast<int>(std::lround(x + width)), static_cast<int>(std::lround(y + height)));
}

void CEffectsPreview::UpdatePreview()
{
    // Dropped first, so that any failure below leaves a plain background instead of an outdated
    // picture.
    m_image.reset();
    CRect client;
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    // Without a window the client stays empty, which makes the world rectangle empty too. A
    // rectangle that isn't empty also implies an object, and therefore a holder in m_effects.
    const CRect world = m_object != nullptr ? WorldRect(client, m_object->GetBoundsRect(2)) : CRect();
    if (!world.IsRectEmpty()) {
        QuarnGDI::CBitmapRC target;
        if (target.Create(client.Size(), world)) {
            target.Clear(::GetSysColor(COLOR_BTNFACE));
            QuarnGDI::CRenderContextStack stack(&target);
            m_effects->InvalidateCache();
            m_effects->Render(&stack);
            m_image.reset(new CLeadToolsImage(target.GetBitmap()));
        }
    }
    if (m_hWnd != nullptr)
        Invalidate();
}

void CEffectsPreview::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (m_image == nullptr) {
        dc.FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
        return;
    }
    m_image->Draw(dc, m_image->GetBounds(), client);
}

// OnPaint covers the whole client area, so erasing it first would only add flicker.
BOOL CEffectsPreview::OnEraseBkgnd(CDC*) { return TRUE; }
