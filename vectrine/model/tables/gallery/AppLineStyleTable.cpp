#include "model/tables/gallery/AppLineStyleTable.h"

#include <Common/AppRegistry.h>
#include <Common/FF.h>

namespace {

constexpr const wchar_t* kSection = L"LineStyles";
constexpr const wchar_t* kValue = L"LineStyleTable";
// More would be a damaged value, not a table someone made.
constexpr DWORD_PTR kMostStyles = 4096;

} // namespace

CAppLineStyleTable& CAppLineStyleTable::Instance()
{
    static CAppLineStyleTable* table = [] {
        auto* made = new CAppLineStyleTable;
        made->Load();
        return made;
    }();
    return *table;
}

QuarnGDI::CLineStyle* CAppLineStyleTable::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_styles[static_cast<size_t>(index)].get() : nullptr;
}

void CAppLineStyleTable::Add(QuarnGDI::CLineStyle* style)
{
    if (style)
        m_styles.emplace_back(style);
}

void CAppLineStyleTable::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, 1, 1);
    if (ar.IsStoring()) {
        ar.WriteCount(m_styles.size());
        for (const auto& style : m_styles)
            ar.WriteObject(style.get());
        return;
    }
    const DWORD_PTR count = ar.ReadCount();
    if (count > kMostStyles)
        AfxThrowArchiveException(CArchiveException::badIndex);
    std::vector<std::unique_ptr<QuarnGDI::CLineStyle>> styles;
    for (DWORD_PTR i = 0; i < count; ++i) {
        using QuarnGDI::CLineStyle;
        CObject* object = ar.ReadObject(RUNTIME_CLASS(CLineStyle));
        styles.emplace_back(static_cast<QuarnGDI::CLineStyle*>(object));
    }
    m_styles.swap(styles);
}

BOOL CAppLineStyleTable::Load()
{
    return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Get(kSection, kValue, *this);
}

BOOL CAppLineStyleTable::Store()
{
    return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Set(kSection, kValue, *this);
}
