// The application's library of stroke brushes: the brush files of the
// user's "Brushes" folder, read on first use.
#pragma once

#include <Kernel/Ptr.h>
#include <QuarnGDI/lines/Stroke_Brush.h>

#include <afxstr.h>

#include <vector>

class StrokeBrushManager_App
{
public:
    static StrokeBrushManager_App& Instance();

    const CString& GetFolder() const { return m_folder; }
    int GetCount() const { return static_cast<int>(m_brushes.size()); }
    QuarnGDI::CStroke_Brush* GetAt(int index) const;
    QuarnGDI::CStroke_Brush* Find(const GUID& id) const;
    // Reads every brush file of the folder again; files that do not read as
    // brushes are passed over.
    void Reload();

private:
    StrokeBrushManager_App();

    CString m_folder;
    std::vector<Kernel::CPtr<QuarnGDI::CStroke_Brush>> m_brushes;
};
