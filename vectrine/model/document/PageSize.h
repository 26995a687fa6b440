// A named page size offered for new documents and page setup.
#pragma once

#include <afx.h>
#include <atltypes.h>

class CPageSize : public CObject
{
    DECLARE_SERIAL(CPageSize)
public:
    CPageSize() = default;
    CPageSize(const CPageSize& other);
    CPageSize& operator=(const CPageSize& other);
    CPageSize(const CString& name, int width, int height, int flag);
    CPageSize(UINT nameId, int width, int height, int flag);
    // The size of a paper code of the printing system.
    CPageSize(UINT nameId, int paperCode, int flag);

    const CString& GetName() const { return m_strName; }
    const CSize& GetSize() const { return m_size; }
    int GetFlag() const { return m_nFlag; }

    void Serialize(CArchive& ar) override;

private:
    CString m_strName;
    CSize m_size { 0, 0 };
    int m_nFlag { 0 };
};
