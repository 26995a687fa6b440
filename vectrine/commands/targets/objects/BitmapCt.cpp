/*
 * Carries out the picture commands on the current selection. A handler gathers the selected
 * objects, builds filter parameters or a replacement picture from them and passes a command object
 * to the document, so the handlers do not alter a picture themselves. Replacing and stepping
 * brightness or contrast walk the whole selection inside one CDocCmdScope, while automatic levels
 * and the adjustments dialog take a single picture and run one CCmdAdjustImage. Automatic levels
 * keep the present adjustments and append to a copy of them. The update handlers repeat the main
 * conditions of their commands, so a menu item and its handler have to be changed together.
 */
#include "commands/targets/objects/BitmapCt.h"

#include "Vectrine/ShapeToolsRes.h"
#include "dialogs/objects/ImageAdjustmentsDlg.h"
#include "dialogs/objects/ImagePropertiesDlg.h"
#include "importexport/FilterRegistry.h"
#include "importexport/LoadGdiFile.h"
#include "model/commands/CmdAdjustImage.h"
#include "model/commands/CmdReplacePicture.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/metafile/ImportGdiFile.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/pictures/GdiFile.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "model/undo/DocCmdScope.h"
#include "view/VectrineView.h"

#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <QuarnGDI/fills/FillDiscreteMesh.h>
#include <QuarnGDI/fills/FillTween.h>
#include <Raster/BrightnessContrastParams.h>
#include <Raster/CompositeFilterParams.h>
#include <Raster/LevelsEffect.h>
#include <Raster/LevelsParams.h>

#include <afxdlgs.h>

#include <algorithm>
#include <memory>

IMPLEMENT_DYNAMIC(CBitmapCt, CBaseCt)

BEGIN_MESSAGE_MAP(CBitmapCt, CBaseCt)
    ON_COMMAND(ID_PICTURE_REPLACE, &CBitmapCt::OnReplacePicture)
    ON_UPDATE_COMMAND_UI(ID_PICTURE_REPLACE, &CBitmapCt::EnableAlways)
    ON_COMMAND(ID_PICTURE_RECOLOUR, &CBitmapCt::OnRecolour)
    ON_UPDATE_COMMAND_UI(ID_PICTURE_RECOLOUR, &CBitmapCt::OnUpdateRecolour)
    ON_COMMAND(ID_PICTURE_MORE_CONTRAST, &CBitmapCt::OnMoreContrast)
    ON_UPDATE_COMMAND_UI(ID_PICTURE_MORE_CONTRAST, &CBitmapCt::OnUpdateSingleObject)
    ON_COMMAND(ID_PICTURE_LESS_CONTRAST, &CBitmapCt::OnLessContrast)
    ON_UPDATE_COMMAND_UI(ID_PICTURE_LESS_CONTRAST, &CBitmapCt::OnUpdateSingleObject)
    ON_COMMAND(ID_PICTURE_MORE_BRIGHTNESS, &CBitmapCt::OnMoreBrightness)
    ON_UPDATE_COMMAND_UI(ID_PICTURE_MORE_BRIGHTNESS, &CBitmapCt::OnUpdateSingleObject)
    ON_COMMAND(ID_PICTURE_LESS_BRIGHTNESS, &CBitmapCt::OnLessBrightness)
    ON_UPDATE_COMMAND_UI(ID_PICTURE_LESS_BRIGHTNESS, &CBitmapCt::OnUpdateSingleObject)
    ON_COMMAND(ID_PICTURE_AUTO_LEVEL, &CBitmapCt::OnAutoLevel)
    ON_UPDATE_COMMAND_UI(ID_PICTURE_AUTO_LEVEL, &CBitmapCt::OnUpdateAutoLevel)
    ON_COMMAND(ID_PICTURE_AUTO_CONTRAST, &CBitmapCt::OnAutoContrast)
    ON_COMMAND(ID_PICTURE_PROPERTIES, &CBitmapCt::OnProperties)
    ON_COMMAND(ID_PICTURE_ADJUSTMENTS, &CBitmapCt::OnImageAdjustments)
    ON_UPDATE_COMMAND_UI(ID_PICTURE_ADJUSTMENTS, &CBitmapCt::OnUpdateAutoLevel)
    ON_UPDATE_COMMAND_UI(ID_PICTURE_PROPERTIES, &CBitmapCt::OnUpdateProperties)
    ON_UPDATE_COMMAND_UI(ID_PICTURE_AUTO_CONTRAST, &CBitmapCt::OnUpdateAutoLevel)
END_MESSAGE_MAP()

namespace {

// The fill command of the fill command target: re-colouring a picture is
// choosing its fill.
constexpr UINT kFillCommand = 33031;

// The picture file chosen to replace pictures with; empty when cancelled.
CString ChoosePictureFile(CWnd* pParent)
{
    // OFN_FILEMUSTEXIST makes the dialog refuse a typed name that does not exist, so a returned
    // path named an existing file when the dialog closed.
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       L"Pictures|*.png;*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.bmp;*.jp2;*.wmf;*.emf|All Files|*.*||", pParent);
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

// The picture file through the import filters (raster files), else as a
// metafile or bitmap file; null when nothing reads it.
std::unique_ptr<CGdiFile> OpenPictureFile(const CString& name)
{
    // Both the result and the pointer are tested: a filter that reports success without delivering
    // a file still falls through to LoadGdiFile. The unique_ptr takes over the raw pointer from
    // either source, so the caller frees the file by letting it go.
    CGdiFile* pFile = nullptr;
    if (GetFilterRegistry().ImportFile(name, pFile) && pFile != nullptr)
        return std::unique_ptr<CGdiFile>(pFile);
    return std::unique_ptr<CGdiFile>(LoadGdiFile(name));
}

} // namespace

// The result is built from clones, so neither argument is changed or handed back, and the caller
// may delete it freely. With L as the entry, no list gives L, a single filter B gives a composite
// of B and L, and a composite of A and B gives A, B and L in one flat list rather than a composite
// within a composite. The order matters because the new entry has to come last.
CFilterParams* CBitmapCt::AppendFilter(const CFilterParams* pList, const CFilterParams& entry)
{
    if (pList == nullptr)
        return entry.Clone();
    // The static_cast is unchecked and relies on IsComposite being true for nothing but a
    // CCompositeFilterParams.
    if (pList->IsComposite()) {
        auto* pCopy = static_cast<CCompositeFilterParams*>(pList->Clone());
        pCopy->Add(entry.Clone());
        return pCopy;
    }
    auto* pComposite = new CCompositeFilterParams;
    pComposite->Add(pList->Clone());
    pComposite->Add(entry.Clone());
    return pComposite;
}

// Counts objects of any kind; whether the one object is a picture is left to the callers.
bool CBitmapCt::IsSingleObject() const
{
    CSelection* pSelection = GetSelection();
    return pSelection != nullptr && pSelection->GetCount() == 1;
}

void CBitmapCt::OnUpdateSingleObject(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsSingleObject());
}

void CBitmapCt::OnReplacePicture()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr)
        return;
    // The file is chosen and read before the command scope opens, so cancelling or picking an
    // unreadable file returns without having started a command.
    const CString name = ChoosePictureFile(m_pView);
    if (name.IsEmpty())
        return;
    CWaitCursor wait;
    const std::unique_ptr<CGdiFile> pFile = OpenPictureFile(name);
    if (!pFile)
        return;
    CDocCmdScope group(*m_pDoc, CString());
    // The loop walks its own copy of the object list, so a command that alters the selection
    // cannot upset the iteration.
    const CBaseDoVector objects = pSelection->GetObjects();
    for (const CBaseDoPtr& object : objects) {
        auto* pPicture = dynamic_cast<CNewBitmapDo*>(object.Get());
        // This ends the loop rather than skipping the object: with a picture, a rectangle and a
        // picture selected, only the first picture is replaced.
        if (pPicture == nullptr)
            break;
        // The file is imported afresh for each picture, fitted to that picture's own bounds, so
        // pictures of different sizes each get a matching replacement. A failed or empty import
        // passes over this picture and goes on with the next.
        CBaseDoVector imported;
        if (!ImportGdiFile(imported, pPicture->GetBoundsRect(0), pFile.get(), &m_pDoc->GetStoryRoot()) || imported.empty())
            continue;
        // Only the first imported object is looked at; if it is no CNewBitmapDo, there is nothing
        // CCmdReplacePicture could put in the picture's place.
        if (dynamic_cast<CNewBitmapDo*>(imported.front().Get()) == nullptr)
            continue;
        group.DoCmd(Kernel::CPtr<QCCmd>(new CCmdReplacePicture(pPicture, imported.front().Get())));
    }
}

void CBitmapCt::OnRecolour()
{
    // SendMessage returns only after the view has handled the command, so whatever the fill
    // command does is finished by then.
    if (m_pView != nullptr)
        m_pView->SendMessage(WM_COMMAND, kFillCommand);
}

void CBitmapCt::OnUpdateRecolour(CCmdUI* pCmdUI)
{
    CSelection* pSelection = GetSelection();
    // A null here, from no selection or no single filled object, leaves the item disabled. A
    // missing fill, a discrete mesh and a tween are ruled out below, because re-colouring goes
    // through the ordinary fill command.
    const CFilledDo* pObject = pSelection != nullptr ? GetSingleFilledDo(pSelection) : nullptr;
    bool enable = false;
    if (pObject != nullptr) {
        const QuarnGDI::CFill& fill = pObject->GetFill(false, false);
        enable = !fill.IsNone() && dynamic_cast<const QuarnGDI::CFillDiscreteMesh*>(&fill) == nullptr
                 && dynamic_cast<const QuarnGDI::CFillTween*>(&fill) == nullptr;
    }
    pCmdUI->Enable(enable);
}

void CBitmapCt::AdjustBrightnessContrast(int brightnessStep, int contrastStep)
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr)
        return;
    CWaitCursor wait;
    CDocCmdScope group(*m_pDoc, CString());
    const CBaseDoVector objects = pSelection->GetObjects();
    for (const CBaseDoPtr& object : objects) {
        const auto* pPicture = dynamic_cast<const CNewBitmapDo*>(object.Get());
        if (pPicture == nullptr)
            break;
        // The steps start from each picture's own values, so pictures that differ keep their
        // difference until one reaches the limit. Clamping means a step up and down need not
        // cancel out: 98 goes up to 100 and then down to 95.
        int brightness = 0;
        int contrast = 0;
        pPicture->GetBrightnessContrast(brightness, contrast);
        brightness = std::clamp(brightness + brightnessStep, -kAdjustLimit, kAdjustLimit);
        contrast = std::clamp(contrast + contrastStep, -kAdjustLimit, kAdjustLimit);
        group.DoCmd(Kernel::CPtr<QCCmd>(new CCmdReplaceFilter(CBrightnessContrastParams(brightness, contrast))));
    }
}

// The zero step leaves the other value as it was: it is read from the picture and written back
// along with the changed one.
void CBitmapCt::OnMoreContrast() { AdjustBrightnessContrast(0, kAdjustStep); }
void CBitmapCt::OnLessContrast() { AdjustBrightnessContrast(0, -kAdjustStep); }
void CBitmapCt::OnMoreBrightness() { AdjustBrightnessContrast(kAdjustStep, 0); }
void CBitmapCt::OnLessBrightness() { AdjustBrightnessContrast(-kAdjustStep, 0); }

void CBitmapCt::OnAutoLevel() { AutoAdjust(false); }

void CBitmapCt::OnAutoContrast() { AutoAdjust(true); }

void CBitmapCt::AutoAdjust(bool contrast)
{
    CSelection* pSelection = GetSelection();
    CNewBitmapDo* pPicture = pSelection != nullptr ? GetSingleNewBitmapDo(pSelection) : nullptr;
    QuarnGDI::BitmapResource* pResource = pPicture != nullptr ? pPicture->GetBitmapResource() : nullptr;
    // The resource can exist without a bitmap, so both are checked before the bitmap is
    // dereferenced below.
    if (m_pDoc == nullptr || pResource == nullptr || pResource->GetBitmap() == nullptr)
        return;
    CLevelsEffect levels;
    const Kernel::CBaseBitmap& bitmap = *pResource->GetBitmap();
    // When the analysis reports false there is nothing to append, and returning here leaves no
    // undo step.
    if (!(contrast ? levels.AutoContrast(bitmap) : levels.AutoLevels(bitmap)))
        return;
    const std::unique_ptr<CFilterParams> entry(levels.MakeParams());
    // Both parameter objects belong to this function and are freed when it returns, so the command
    // must not depend on the raw pointer after that.
    const std::unique_ptr<CFilterParams> combined(AppendFilter(pPicture->GetAdjustments(), *entry));
    DoCmd(Kernel::CPtr<QCCmd>(new CCmdAdjustImage(combined.get())));
}

void CBitmapCt::OnUpdateAutoLevel(CCmdUI* pCmdUI)
{
    CSelection* pSelection = GetSelection();
    const CNewBitmapDo* pPicture = pSelection != nullptr ? GetSingleNewBitmapDo(pSelection) : nullptr;
    // Tests what AutoAdjust needs of the picture. The adjustments item shares this handler, so
    // loosening it for one command affects the other as well.
    pCmdUI->Enable(pPicture != nullptr && pPicture->GetBitmapResource() != nullptr
                   && pPicture->GetBitmapResource()->GetBitmap() != nullptr);
}

// --- properties -------------------------------------------------------------------------------

void CBitmapCt::OnProperties()
{
    CSelection* pSelection = GetSelection();
    // IsSingleObject is asked as well, so the picture has to be the only object selected. The
    // dialog receives it as const and no command follows, so viewing the properties leaves no undo
    // step.
    const CNewBitmapDo* pPicture =
        pSelection != nullptr && IsSingleObject() ? GetSingleNewBitmapDo(pSelection) : nullptr;
    if (pPicture == nullptr || pPicture->GetBitmapResource() == nullptr)
        return;
    CImagePropertiesDlg dialog(*pPicture, AfxGetMainWnd());
    dialog.DoModal();
}

void CBitmapCt::OnUpdateProperties(CCmdUI* pCmdUI)
{
    CSelection* pSelection = GetSelection();
    const CNewBitmapDo* pPicture =
        pSelection != nullptr && IsSingleObject() ? GetSingleNewBitmapDo(pSelection) : nullptr;
    pCmdUI->Enable(pPicture != nullptr && pPicture->GetBitmapResource() != nullptr &&
                   pPicture->GetBitmapResource()->GetBitmap() != nullptr);
}

// --- image adjustments ------------------------------------------------------------------------

void CBitmapCt::OnImageAdjustments()
{
    CSelection* pSelection = GetSelection();
    const CNewBitmapDo* pPicture = pSelection != nullptr ? GetSingleNewBitmapDo(pSelection) : nullptr;
    if (m_pDoc == nullptr || pPicture == nullptr || pPicture->GetBitmapResource() == nullptr)
        return;
    CImageAdjustmentsDlg dialog(*pPicture, pSelection, AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return;
    const std::unique_ptr<CFilterParams> list(dialog.MakeList());
    // Either list may be null, meaning no adjustments. Two nulls count as equal, and two lists are
    // compared by content; a null list from the dialog while the picture has adjustments is a
    // change and goes on to the command.
    const CFilterParams* pPresent = pPicture->GetAdjustments();
    // The same list again changes nothing and leaves no step.
    if (list == nullptr ? pPresent == nullptr : pPresent != nullptr && list->IsEqual(*pPresent))
        return;
    DoCmd(Kernel::CPtr<QCCmd>(new CCmdAdjustImage(list.get())));
}
