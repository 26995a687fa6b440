// CFillsCT: the command target of the fill and line colour of the selected
// objects, or of the document's object defaults when nothing is selected:
// the Format menu's Fill and Line Colour, Add Fill to Gallery, and the
// studio's fill, colour and tint notifications (model/stdobj/StudioNotify.h)
// with the cursors of a fill or colour dragged over the drawing.
#pragma once

#include "commands/targets/BaseCt.h"

#include <QuarnGDI/QuarnGDIForward.h>

class CBaseDo;

class CFillsCT : public CBaseCt
{
    DECLARE_DYNAMIC(CFillsCT)
public:
    // What a fill is applied to (bits).
    enum ApplyMode { ModeFill = 1, ModeLine = 2, ModeFillAndText = 4 };
    // How a fill is fitted to each object first.
    enum Placement { PlaceAsIs = 0, PlaceDefaultControls = 1, PlaceFitToObject = 2 };

    CFillsCT();

    // Gives each selected object (in selection order) a copy of the fill,
    // fitted by the placement, as one undoable step described by the text
    // ("Fill" for null); selected text (in text editing, or always with
    // ModeFillAndText) takes it as its characters' fill instead. With
    // nothing selected the defaults of all five object kinds take it (the
    // text's in text editing; none in ModeFillAndText) and the documents
    // hear of it.
    void ApplyFill(const QuarnGDI::CFill& fill, int mode, const CString* pDescription, int placement);
    // A copy of the fill, or null when no editor takes its kind or the
    // editor was cancelled (the caller owns it).
    QuarnGDI::CFill* EditFill(const QuarnGDI::CFill& fill);
    static void FitFillToObject(QuarnGDI::CFill& fill, const CBaseDo& object, int placement, int mode);

protected:
    afx_msg void OnEditFill();
    afx_msg void OnUpdateEditFill(CCmdUI* pCmdUI);
    afx_msg void OnLineColour();
    afx_msg void OnBrushColour();
    afx_msg void OnAddFillToGallery();
    afx_msg void OnUpdateAddFillToGallery(CCmdUI* pCmdUI);

    afx_msg void OnFillDragCursor(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnColourDragCursor(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnFillDrop(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnColourDrop(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnTintBegin(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnTint(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnApplyFill(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnApplyFillChecked(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnApplyFillTo(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnApplyColour(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnAddToGalleryNotify(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnEditFillNotify(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void ApplyColour(const QuarnGDI::CColour& colour, DWORD target);
    void AddFillToGallery();
    void RefreshBrushPreview();
};
