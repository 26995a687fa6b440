// The clip-art galleries the clip-art browser knows: each registered under a
// name, with a second string of its registration and a kind letter ('D' a
// gallery on a disc, 'G' one on the disk). The list is the File commands'
// and is never written to a document.
#pragma once

#include "model/base/KArray.h"

#include <afxstr.h>

class CGalleryName
{
public:
    CString m_strName;
    CString m_strSecond;
    WORD m_kind { L'G' };
};

class CGalleryNames : public CKArray<CGalleryName>
{
};

// Fills the list from the galleries registered in the application registry
// (section "Galleries": one value a gallery, named by the gallery, holding
// its kind letter, a tab and its second string). Values of another kind are
// skipped; with none left the list holds one entry "Default Gallery".
void GetGalleryCDNames(CGalleryNames& names);
