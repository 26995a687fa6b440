#include "dialogs/fills/GalleryEntryName.h"

#include "model/tables/gallery/FillTable.h"

#include <Common/ResString.h>

CString ProposeGalleryEntryName(const CFillTableBase& table, UINT patternId)
{
    const CString pattern = QCResString(patternId);
    for (int n = table.GetCount() + 1;; ++n) {
        CString name;
        name.Format(pattern, n);
        if (table.FindByName(name) < 0)
            return name;
    }
}
