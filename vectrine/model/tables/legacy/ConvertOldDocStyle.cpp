/*
 * Reads an older page style from an archive and turns it into a document model. ReadOldDocStyle
 * checks the object and its measures first; ConvertOldDocStyle then overwrites parts of a default
 * model, so what the style does not hold keeps its default.
 */
#include "model/tables/legacy/ConvertOldDocStyle.h"

#include "model/document/VnDocModel.h"
#include "model/tables/legacy/TwipsToDocUnits.h"
#include "model/tables/oldstyles/DocStyle.h"

#include <algorithm>

namespace {

// The largest sheet side a document keeps, 150 inches, in 1/1440 inch.
constexpr int kDocStyleMaxSide = 150 * 1440;

// Clamping before multiplying keeps the product within int: 216000 twips give 10800000 at most.
int DocStyleUnits(int twips)
{
    return std::clamp(twips, 0, kDocStyleMaxSide) * 50;
}

bool DocStyleInRange(int twips)
{
    return twips >= 0 && twips <= kDocStyleMaxSide;
}

} // namespace

CVnDocModel* ConvertOldDocStyle(const CDocStyle& style)
{
    auto* model = new CVnDocModel(GetDefaultDocModel(style.IsInPlace()));
    const CSize sheet = style.GetSheetSize();
    model->SetDocSheetSize(CSize(DocStyleUnits(sheet.cx), DocStyleUnits(sheet.cy)));
    model->SetIsOptionalFacingPages((style.GetPageLayout() & CDocStyle::LayoutFacingPages) != 0);
    // An in-place document keeps the type of its default model.
    if (!style.IsInPlace())
        model->SetType(style.GetPageLayout() == CDocStyle::LayoutDocumentKind ? QuarnUiGdi::DocModel::TypeAnimation
                                                                              : QuarnUiGdi::DocModel::TypeDrawing);
    const CRect margins = style.GetMargins();
    model->SetMargins(CRect(DocStyleUnits(margins.left), DocStyleUnits(margins.top), DocStyleUnits(margins.right), DocStyleUnits(margins.bottom)));
    return model;
}

void ReadOldDocStyle(CArchive& ar, std::unique_ptr<CVnDocModel>& model)
{
    CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CDocStyle));
    if (pObject == nullptr)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    // The style is deleted at the end of this function, so an object the archive shares with other
    // readers must be refused before it is owned here.
    if (!ar.IsUnsharedRead(pObject))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    const std::unique_ptr<CDocStyle> style(static_cast<CDocStyle*>(pObject));
    // A sheet or margin no document could have is damage, as in a current model.
    const CSize sheet = style->GetSheetSize();
    const CRect margins = style->GetMargins();
    // Checked here because the conversion would silently clamp: a margin of -20 would become 0.
    for (int side : { int(sheet.cx), int(sheet.cy), int(margins.left), int(margins.top), int(margins.right), int(margins.bottom) })
        if (!DocStyleInRange(side))
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    model.reset(ConvertOldDocStyle(*style));
}
