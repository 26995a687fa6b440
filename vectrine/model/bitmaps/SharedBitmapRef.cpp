#include "model/bitmaps/SharedBitmapRef.h"
#include "Vectrine/DocFileRes.h"

#include "model/bitmaps/BitmapTableVn.h"
#include "model/file/LoadReport.h"

#include <Common/FF.h>

void SerializeSharedBitmapRef(Kernel::CPtr<CSharedBitmap>& reference, CArchive& ar)
{
    int schema = 10;
    QCFF::SerializeSchema(ar, schema);
    CString name = reference ? reference->GetName() : CString();
    QCFF::Serialize(ar, name);
    if (ar.IsStoring())
        return;
    CBitmapTableVn& table = CBitmapTableVn::Instance();
    CSharedBitmap* pBitmap = table.Find(name);
    // Older documents name the picture file itself. Only a regular file
    // under the size bound whose bytes are a picture is taken; folders,
    // devices, pipes and other files are never read.
    if (pBitmap == nullptr && !name.IsEmpty() && !CBitmapTableVn::IsGuidName(name))
        pBitmap = table.AddFile(name);
    if (pBitmap == nullptr || pBitmap->GetBitmap() == nullptr || !pBitmap->GetBitmap()->IsValid()) {
        if (!name.IsEmpty())
            CLoadReport::Note(IDS_LOAD_FILL_PICTURE);
        pBitmap = table.GetDefault();
    }
    reference = pBitmap;
}
