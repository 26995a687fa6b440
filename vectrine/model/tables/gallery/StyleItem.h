// Entries of a style gallery in the stored form of a sibling painting
// program: a named gallery item, and a style item that carries layer
// effects, a flag, a value and a picture. The program only reads them, from
// archives that hold them (a style item is made by its class name there);
// storing one raises the archive exception. Each read runs in a session of
// the pointer maps, so that two items of one archive that refer to one
// picture share it.
#pragma once

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <Raster/LayerEffects.h>
#include <afx.h>
#include <atltypes.h>

class LockedLTB;

class CGalleryItem : public CObject, public Kernel::CRefCount
{
    DECLARE_DYNAMIC(CGalleryItem)
public:
    CGalleryItem() = default;
    ~CGalleryItem() override = default;

    const CString& GetName() const { return m_name; }
    void Serialize(CArchive& ar) override;

private:
    CString m_name;
};

// The sibling program's layer effects: the raster library's, stored in its
// form, with a few values of its own that are not stored.
class CPigmaryLayerEffects : public Raster::CLayerEffects
{
public:
    CPigmaryLayerEffects() = default;

private:
    int m_value { 0 };
    Kernel::CPtr<Kernel::CRefCount> m_held;
    CRect m_rect { 0, 0, 0, 0 };
};

class CStyleItem : public CGalleryItem
{
    DECLARE_SERIAL(CStyleItem)
public:
    CStyleItem();
    ~CStyleItem() override;

    const CPigmaryLayerEffects& GetEffects() const { return m_effects; }
    LockedLTB* GetBitmap() const { return m_bitmap.Get(); }
    BYTE GetFlag() const { return m_flag; }
    double GetValue() const { return m_value; }

    void Serialize(CArchive& ar) override;

private:
    CPigmaryLayerEffects m_effects;
    Kernel::CPtr<LockedLTB> m_bitmap;
    BYTE m_flag { 1 };
    double m_value { 5.0 };
};
