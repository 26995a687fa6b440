// A bitmap picture named by a picture file; the bitmap object made from it
// loads the file itself.
#pragma once

#include "model/pictures/DIBitmap.h"

class CResourceBitmap : public CDIBitmap
{
    DECLARE_DYNAMIC(CResourceBitmap)
public:
    CResourceBitmap() = default;
    explicit CResourceBitmap(LPCTSTR fileName) : m_fileName(fileName) {}

    const CString& GetFileName() const { return m_fileName; }
    void SetFileName(LPCTSTR fileName) { m_fileName = fileName; }

private:
    CString m_fileName;
};
