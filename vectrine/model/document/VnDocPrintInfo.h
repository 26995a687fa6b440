// The document's print settings, kept with the document and, as the
// application's defaults, in the registry ("Preferences", "DocPrintInfo").
#pragma once

#include "model/settings/ConfigurableFromRegistry.h"

#include <QuarnUiGdi/DocPrintInfo.h>

class CVnDocPrintInfo : public QuarnUiGdi::CDocPrintInfo, public CConfigurableFromRegistry
{
    DECLARE_SERIAL(CVnDocPrintInfo)
public:
    CVnDocPrintInfo() = default;
    CVnDocPrintInfo(const CVnDocPrintInfo& other) = default;
    CVnDocPrintInfo& operator=(const CVnDocPrintInfo& other) = default;
    ~CVnDocPrintInfo() override = default;

    CVnDocPrintInfo* Clone() const { return new CVnDocPrintInfo(*this); }

    // A schema of 0, then the settings.
    void Serialize(CArchive& ar) override;

    CString GetKeyName() const override;
    CString GetValueName() const override;
    CRuntimeClass* GetSerialClass() const override;
    void SetDefaults() override;

    // The application's defaults, made and loaded on first use.
    static CVnDocPrintInfo& GetApplicationDefault();
    // The defaults become a copy of the settings, and are saved.
    static void SetApplicationDefault(const CVnDocPrintInfo& settings);
};
