// A picture object of the older library: a bitmap or a metafile held by a
// handle, which the object owns, with its bounds in its own units. The kinds
// load from a global memory block, a file or a clipboard handle, draw scaled
// into a rectangle and save to a file through one set of virtual entries.
#pragma once

#include <afx.h>
#include <atltypes.h>
#include <objidl.h>

#include <vector>

class CGdiFile : public CObject
{
public:
    ~CGdiFile() override = default;

    // Whether the object holds a picture.
    virtual bool IsValid() const { return false; }
    // Takes the block when the picture loads from it.
    virtual bool LoadFromGlobal(HGLOBAL) { return false; }
    virtual void SetName(LPCTSTR name) { m_name = name ? name : L""; }
    // The picture scaled into the rectangle; nothing when empty.
    virtual void Draw(HDC, const RECT&) const {}
    // A copy; null for kinds that cannot be copied or when empty.
    virtual CGdiFile* Clone() const { return nullptr; }
    // From the kind's clipboard handle; with copy the caller keeps it.
    virtual bool SetFromHandle(HANDLE, bool) { return false; }
    // The kind's clipboard handle; the object gives up its picture.
    virtual HANDLE DetachHandle() { return nullptr; }
    // False, object empty, when the file cannot be read as this kind.
    virtual bool LoadFile(LPCTSTR) { return false; }
    // Replaces the file only with a complete new one; false on any error.
    virtual bool SaveFile(LPCTSTR, int) { return false; }
    // A device context that records drawing into the picture over the
    // rectangle in the units; null for kinds that cannot record.
    virtual HDC BeginDraw(const RECT&, int, LPCTSTR = nullptr, LPCTSTR = nullptr) { return nullptr; }
    // Ends the recording; whether a picture resulted.
    virtual bool EndDraw(HDC) { return false; }
    // The picture as a clipboard medium; the object gives it up. An empty
    // medium when there is nothing to give.
    virtual void GetStgMedium(STGMEDIUM& medium, const FORMATETC*) { medium = STGMEDIUM {}; }

    const CRect& GetBounds() const { return m_bounds; }
    int GetUnitsPerInch() const { return m_unitsPerInch; }
    const CString& GetName() const { return m_name; }
    // The bounds scaled to other units per inch.
    CRect GetBoundsInUnits(int units) const;

protected:
    CGdiFile() = default;

    // The whole file, refused (false) when it cannot be read or is larger
    // than the limit.
    static bool ReadWholeFile(LPCTSTR name, ULONGLONG limit, std::vector<BYTE>& bytes);
    // Written beside the file and put in its place only when complete.
    static bool WriteWholeFile(LPCTSTR name, const BYTE* bytes, size_t size);

    CRect m_bounds { 0, 0, 0, 0 };
    int m_unitsPerInch { 0 };
    CString m_name;
};
