/*
 * Stores print settings behind a schema number and keeps one shared set of application defaults.
 * Writing passes straight to the base, while reading goes through a temporary object.
 */
#include "model/document/VnDocPrintInfo.h"

#include <Common/FF.h>

#include <memory>

using QuarnUiGdi::CDocPrintInfo;
IMPLEMENT_SERIAL(CVnDocPrintInfo, CDocPrintInfo, VERSIONABLE_SCHEMA | 1)

void CVnDocPrintInfo::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, 0, 0);
    if (ar.IsStoring()) {
        QuarnUiGdi::CDocPrintInfo::Serialize(ar);
        return;
    }
    // Settings from a file or the registry: what printing uses is taken over.
    QuarnUiGdi::CDocPrintInfo stored;
    // A plain base object does the reading, so the stored values reach this one only through
    // LoadForPrinting.
    stored.Serialize(ar);
    LoadForPrinting(stored);
}

CString CVnDocPrintInfo::GetKeyName() const
{
    return L"Preferences";
}

CString CVnDocPrintInfo::GetValueName() const
{
    return L"DocPrintInfo";
}

CRuntimeClass* CVnDocPrintInfo::GetSerialClass() const
{
    return GetRuntimeClass();
}

void CVnDocPrintInfo::SetDefaults()
{
    static_cast<QuarnUiGdi::CDocPrintInfo&>(*this) = QuarnUiGdi::CDocPrintInfo();
}

CVnDocPrintInfo& CVnDocPrintInfo::GetApplicationDefault()
{
    // The static's initialiser runs once, so later calls return the same object without loading
    // again.
    static const std::unique_ptr<CVnDocPrintInfo> defaults = [] {
        auto made = std::make_unique<CVnDocPrintInfo>();
        made->Load();
        return made;
    }();
    return *defaults;
}

void CVnDocPrintInfo::SetApplicationDefault(const CVnDocPrintInfo& settings)
{
    // Fetching the defaults first gets their one-time load done before the assignment, so it can't
    // overwrite the new settings.
    CVnDocPrintInfo& defaults = GetApplicationDefault();
    defaults = settings;
    defaults.Save();
}
