#include "model/bitmaps/SharedBitmapRef.h"

#include "model/bitmaps/BitmapTableVn.h"

#include <Common/FF.h>

void SerializeSharedBitmapRef(Kernel::CPtr<CSharedBitmap>& reference, CArchive& ar)
{
    int schema = 10;
    QCFF::SerializeSchema(ar, schema);
    CString name = reference ? reference->GetName() : CString();
    QCFF::Serialize(ar, name);
    if (ar.IsStoring())
        return;
    // Names are never taken for paths here: a document does not get to open
    // files by naming them.
    CBitmapTableVn& table = CBitmapTableVn::Instance();
    CSharedBitmap* pBitmap = table.Find(name);
    reference = pBitmap ? pBitmap : table.GetDefault();
}
