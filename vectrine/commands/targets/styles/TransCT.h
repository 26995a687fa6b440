// CTransCT: the command target of the transparency of the selected objects,
// or of the document's object defaults when nothing is selected: the Format
// menu's Transparency, Add Transparency to Gallery, and the studio's
// transparency and level notifications (model/stdobj/StudioNotify.h) with the
// cursors of a transparency dragged over the drawing.
#pragma once

#include "commands/targets/BaseCt.h"

#include <QuarnGDI/QuarnGDIForward.h>

class CBaseDo;

class CTransCT : public CBaseCt
{
    DECLARE_DYNAMIC(CTransCT)
public:
    // How a transparency is fitted to each object first.
    enum Placement { PlaceAsIs = 0, PlaceFitToObject = 2 };

    CTransCT();

    // Gives each selected object (in selection order) a copy of the
    // transparency as one undoable step described by the text
    // ("Transparency" for null); with nothing selected the defaults of all
    // five object kinds take it and the documents hear of it.
    void ApplyTransparency(const QuarnGDI::CFill& transparency, const CString* pDescription, int placement);
    // A flat transparency of level 255 goes on as none.
    static void SetObjectTransparency(CBaseDo& object, const QuarnGDI::CFill& transparency, int placement);
    // A copy of the edited transparency, or null when no editor takes its
    // kind or the editor was cancelled (the caller owns it).
    QuarnGDI::CFill* EditTransparency(const QuarnGDI::CFill& transparency);

protected:
    afx_msg void OnEditTransparency();
    afx_msg void OnUpdateEditTransparency(CCmdUI* pCmdUI);
    afx_msg void OnAddToGallery();
    afx_msg void OnUpdateAddToGallery(CCmdUI* pCmdUI);

    afx_msg void OnAddToGalleryNotify(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnApply(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnDragCursor(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnDrop(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnLevelBegin(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnLevel(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void AddToGallery(int index);
    void SetLevel(int level);
};
