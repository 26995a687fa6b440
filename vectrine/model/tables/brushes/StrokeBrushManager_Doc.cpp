#include "model/tables/brushes/StrokeBrushManager_Doc.h"

#include <cstring>

QuarnGDI::CStroke_Brush* StrokeBrushManager_Doc::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_brushes[static_cast<size_t>(index)].Get() : nullptr;
}

QuarnGDI::CStroke_Brush* StrokeBrushManager_Doc::Find(const GUID& id) const
{
    for (const auto& brush : m_brushes)
        if (std::memcmp(&brush->GetID(), &id, sizeof(GUID)) == 0)
            return brush.Get();
    return nullptr;
}

QuarnGDI::CStroke_Brush* StrokeBrushManager_Doc::Add(QuarnGDI::CStroke_Brush* brush)
{
    if (!brush)
        return nullptr;
    if (QuarnGDI::CStroke_Brush* existing = Find(brush->GetID()))
        return existing;
    m_brushes.emplace_back(brush);
    return brush;
}
