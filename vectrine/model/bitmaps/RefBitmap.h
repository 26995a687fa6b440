// A picture of the older object model referred to by name: an entry of the
// process-wide bitmap table, counted while the reference names it.
#pragma once

#include <afx.h>

namespace Kernel {
class CBaseBitmap;
}

class CRefBitmap : public CObject
{
    DECLARE_SERIAL(CRefBitmap)
public:
    CRefBitmap();
    explicit CRefBitmap(LPCTSTR name);
    CRefBitmap(const CRefBitmap& other);
    CRefBitmap& operator=(const CRefBitmap& other);
    ~CRefBitmap() override;

    virtual void Assign(const CRefBitmap& other) { SetName(other.m_name); }
    virtual bool IsEqual(const CRefBitmap& other) const { return m_name == other.m_name; }
    bool operator==(const CRefBitmap& other) const { return IsEqual(other); }

    // The name; reading takes a reference on the new one.
    void Serialize(CArchive& ar) override;

    // A picture that cannot be loaded leaves the reference without a name;
    // always true.
    bool Load();
    void Unload();
    // The table's bitmap for the name (the first entry's when unknown).
    Kernel::CBaseBitmap* GetBitmap() const;

    const CString& GetName() const { return m_name; }
    void SetName(LPCTSTR name);

private:
    CString m_name;
};
