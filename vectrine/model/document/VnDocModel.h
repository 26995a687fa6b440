// The program's document model: the page setup of the colour and fill
// library's model, kept as a settings object so that new documents start
// from the "Document Preferences" of the registry.
#pragma once

#include "model/settings/Configurable.h"

#include <QuarnUiGdi/DocModel.h>

class CVnDocModel : public QuarnUiGdi::CDocModel, public CConfigurable
{
    DECLARE_SERIAL(CVnDocModel)
public:
    explicit CVnDocModel(int type = QuarnUiGdi::DocModel::TypeNone);
    explicit CVnDocModel(const QuarnUiGdi::CDocModel& model);
    ~CVnDocModel() override = default;

    QuarnUiGdi::CDocModel* CreateCopy() const override;
    void Serialize(CArchive& ar) override;

    // A drawing on the current printer's paper (Letter or A4 without one,
    // by the display unit) with margins of an inch or 12 mm; a model
    // embedded in place keeps its type with a one-inch square sheet.
    void SetDefaults();

    CString GetKeyName() const override;
    void SaveTo(LPCTSTR key) override;
    void LoadFrom(LPCTSTR key) override;

private:
    // The registry value of the model's type.
    CString GetValueName() const;
};

// The process-wide default models of new documents and of documents
// embedded in place, read from the registry on first use.
CVnDocModel& GetDefaultDocModel(bool inPlace);
// The model becomes the default for new documents of that kind (with no
// pages yet and the drawing type).
void SetDefaultDocModel(bool inPlace, const QuarnUiGdi::CDocModel& model);
