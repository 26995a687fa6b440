/*
 * Lists the context-toolbar ids for selected text: the formatting controls, the curve-text flyout
 * and, for two or more objects, what the plain pointer tool adds. FillTextIds is static, so its
 * list can be used without this tool.
 */
#include "tools/TextSelectMt.h"

#include "Vectrine/MainFrameRes.h"
#include "Vectrine/ShapeEditRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"

IMPLEMENT_DYNCREATE(CTextSelectMt, CSelectMt)

void CTextSelectMt::FillTextIds(std::vector<UINT>& ids)
{
    for (UINT id : std::initializer_list<UINT> { static_cast<UINT>(ID_CONTEXT_FONT_COMBO), 0u, ID_CONTEXT_POINT_SIZE, 0u, ID_CONTEXT_BOLD,
                     ID_CONTEXT_ITALIC, ID_CONTEXT_UNDERLINE, 0u, ID_CONTEXT_ALIGN_LEFT, ID_CONTEXT_ALIGN_CENTRE,
                     ID_CONTEXT_ALIGN_RIGHT, ID_CONTEXT_JUSTIFY })
        ids.push_back(id);
}

void CTextSelectMt::FillContextToolbarIds()
{
    std::vector<UINT> ids;
    FillTextIds(ids);
    for (UINT id : ids)
        AddContextToolbarId(id);
    // Text goes onto a preset path, or back straight, from the curve-text flyout.
    AddContextToolbarId(0);
    AddContextToolbarId(ID_CURVE_TEXT_PRESETS);
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection != nullptr && pSelection->GetCount() >= 2) {
        AddContextToolbarId(0);
        // CSelectMt has its own list for exactly one object; from two on its override passes to
        // CBaseMt, whose ids are appended here.
        CSelectMt::FillContextToolbarIds();
    }
}
