// The brushes a document's strokes use, by identity.
#pragma once

#include <Kernel/Ptr.h>
#include <QuarnGDI/lines/Stroke_Brush.h>

#include <vector>

class StrokeBrushManager_Doc
{
public:
    StrokeBrushManager_Doc() = default;
    StrokeBrushManager_Doc(const StrokeBrushManager_Doc&) = delete;
    StrokeBrushManager_Doc& operator=(const StrokeBrushManager_Doc&) = delete;

    int GetCount() const { return static_cast<int>(m_brushes.size()); }
    QuarnGDI::CStroke_Brush* GetAt(int index) const;
    // The brush of that identity, or none.
    QuarnGDI::CStroke_Brush* Find(const GUID& id) const;
    // Keeps the brush unless one of its identity is already there; answers
    // the brush kept.
    QuarnGDI::CStroke_Brush* Add(QuarnGDI::CStroke_Brush* brush);
    void RemoveAll() { m_brushes.clear(); }

private:
    std::vector<Kernel::CPtr<QuarnGDI::CStroke_Brush>> m_brushes;
};
