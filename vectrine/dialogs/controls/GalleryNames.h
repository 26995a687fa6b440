// The clip-art gallery discs registered for the machine: each under a value
// of its own whose text is a list of fields separated by ';', the disc's
// label first, then a field that starts with its kind letter ('D' or 'G';
// discs of other kinds are not offered). The File commands and the import
// wizard's gallery page offer the list.
#pragma once

#include "model/base/KArray.h"

#include <afxstr.h>

class CGalleryName
{
public:
    CString m_strName;   // the registry value's name; empty for the default
    CString m_strLabel;
    WORD m_kind { L'D' };
};

class CGalleryNames : public CKArray<CGalleryName>
{
};

// Fills the list from the machine's common section "GalleryCDName", sorted
// by kind ('D' first) and then by label; with no disc registered, one entry
// "Default Gallery" of kind 'D'.
void GetGalleryCDNames(CGalleryNames& names);
// The index of the first entry with exactly that label; negative for none.
int FindGalleryCD(const CGalleryNames& names, const CString& label);
