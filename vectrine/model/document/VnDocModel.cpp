/*
 * Keeps page setup as a per-user setting and supplies the two shared models that new and embedded
 * documents start from. A model's type picks both the registry value it uses and the defaults it
 * falls back on, so the type has to be right before loading. The shared models start without a
 * type, which marks them as not yet read; the first request gives them one and loads them.
 */
#include "model/document/VnDocModel.h"
#include "model/settings/SettingsNames.h"

#include "model/units/Measure.h"

#include <Common/AppRegistry.h>
#include <Common/FF.h>
#include <Common/Printer.h>
#include <Common/Registry.h>
#include <Common/SystemPrinters.h>

#include <memory>

// The class macros paste the base's name: name it without its namespace.
using CDocModel = QuarnUiGdi::CDocModel;
IMPLEMENT_SERIAL(CVnDocModel, CDocModel, 1)

namespace {

constexpr int kVnDocModelSchema = 10;
constexpr int kInchMargin = 72000;
// Lengths run at 72000 to the inch, so 12 mm is 12 / 25.4 * 72000 = 34015.7, cut to 34015.
constexpr int kMetricMargin = 34015;  // 12 mm

} // namespace

CVnDocModel::CVnDocModel(int type) : QuarnUiGdi::CDocModel(type)
{
}

CVnDocModel::CVnDocModel(const QuarnUiGdi::CDocModel& model) : QuarnUiGdi::CDocModel(model)
{
}

QuarnUiGdi::CDocModel* CVnDocModel::CreateCopy() const
{
    return new CVnDocModel(*this);
}

void CVnDocModel::Serialize(CArchive& ar)
{
    int schema = kVnDocModelSchema;
    // The schema goes ahead of the base's data, so reading and writing share one order. It is
    // separate from the 1 given to IMPLEMENT_SERIAL.
    QCFF::SerializeSchema(ar, schema);
    QuarnUiGdi::CDocModel::Serialize(ar);
}

void CVnDocModel::SetDefaults()
{
    // A model embedded in place stays one: a one-inch square without
    // margins, the size an empty embedded drawing starts from.
    if (GetType() == QuarnUiGdi::DocModel::TypeInPlace) {
        SetDocSheetSize(CSize(kInchMargin, kInchMargin));
        SetMargins(CRect(0, 0, 0, 0));
        SetIsOptionalFacingPages(false);
        SetIsBalancedMargins(false);
        SetIsMirroredMargins(false);
        SetIsLeftStart(false);
        return;
    }
    // Any type but in place, animation included, ends as a drawing here.
    SetType(QuarnUiGdi::DocModel::TypeDrawing);
    const bool inches = GetHorizontalUnit() == kUnitInches;
    if (const QCPrinter* printer = QCSystemPrinters::Instance().GetCurPrinter())
        SetDocSheetSize(QCPaperSize(printer->GetPaperCode(), printer->GetPaperSize()));
    else {
        const int code = inches ? DMPAPER_LETTER : DMPAPER_A4;
        SetDocSheetSize(QCPaperSize(code, QCPrinter::GetPaperSizeFor(code, 1000.0)));
    }
    const int margin = inches ? kInchMargin : kMetricMargin;
    SetMargins(CRect(margin, margin, margin, margin));
    SetIsOptionalFacingPages(false);
    SetIsBalancedMargins(false);
    SetIsMirroredMargins(false);
    SetIsLeftStart(false);
}

CString CVnDocModel::GetKeyName() const
{
    return SettingsNames::DocumentStyles::kPreferences;
}

CString CVnDocModel::GetValueName() const
{
    switch (GetType()) {
    case QuarnUiGdi::DocModel::TypeInPlace: return L"In Place";
    case QuarnUiGdi::DocModel::TypeAnimation: return L"Animation";
    default: return L"Normal";
    }
}

void CVnDocModel::SaveTo(LPCTSTR key)
{
    // The value's name follows the current type, so a drawing and an in-place model saved under
    // one key don't overwrite each other.
    QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Set(key, GetValueName(), *this);
}

void CVnDocModel::LoadFrom(LPCTSTR key)
{
    // Read into a copy, so that a stored value that cannot be read leaves
    // this model untouched before the defaults are taken.
    CVnDocModel stored(*this);
    if (QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Get(key, GetValueName(), stored))
        QuarnUiGdi::CDocModel::operator=(stored);
    else
        SetDefaults();
}

namespace {

std::unique_ptr<CVnDocModel>* DefaultModels()
{
    static std::unique_ptr<CVnDocModel> models[2] = { std::make_unique<CVnDocModel>(), std::make_unique<CVnDocModel>() };
    return models;
}

} // namespace

CVnDocModel& GetDefaultDocModel(bool inPlace)
{
    CVnDocModel& model = *DefaultModels()[inPlace ? 1 : 0];
    if (model.GetType() == QuarnUiGdi::DocModel::TypeNone) {
        // The type is set before loading because the value's name and the branch in SetDefaults
        // both depend on it.
        model.SetType(inPlace ? QuarnUiGdi::DocModel::TypeInPlace : QuarnUiGdi::DocModel::TypeDrawing);
        model.Load();
    }
    return model;
}

void SetDefaultDocModel(bool inPlace, const QuarnUiGdi::CDocModel& model)
{
    CVnDocModel& target = *DefaultModels()[inPlace ? 1 : 0];
    static_cast<QuarnUiGdi::CDocModel&>(target) = model;
    target.SetPageCount(0);
    // With a type set, GetDefaultDocModel no longer sees an unread model, so it won't load over
    // what was given here.
    target.SetType(QuarnUiGdi::DocModel::TypeDrawing);
}
