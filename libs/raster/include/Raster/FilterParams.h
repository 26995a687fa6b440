// CFilterParams: the parameters of one image adjustment, known by its filter
// type; lists of them are CCompositeFilterParams. Parameters are MFC serial
// objects, written with the archive's object writing and read back through
// the extraction operator below, which accepts only filter parameters.
#pragma once

#include <afx.h>

class CEffectFilter;

class CFilterParams : public CObject
{
    DECLARE_DYNAMIC(CFilterParams)
public:
    // Filter types.
    enum { TypeComposite = 0, TypeBrightnessContrast = 4, TypeLevels = 5, TypeGradientMap = 12, TypeRedEye = 23, TypeAlphaLevel = 24 };

    ~CFilterParams() override = default;
    CFilterParams& operator=(const CFilterParams&) = delete;

    virtual int GetType() const = 0;
    virtual CFilterParams* Clone() const = 0;
    // A new filter doing this adjustment; the caller owns it.
    virtual CEffectFilter* CreateFilter() const = 0;
    // Whether a render context can apply it while it draws a bitmap.
    virtual bool CanApplyAtDrawTime() const { return false; }
    virtual bool IsComposite() const { return false; }
    virtual bool IsEqual(const CFilterParams& other) const = 0;

protected:
    CFilterParams() = default;
    // Clones copy the parameters; the object itself is new.
    CFilterParams(const CFilterParams&) : CObject() {}
};

// Reads filter parameters written with the archive's object writing; an
// object of another class is damage (CArchiveException).
CArchive& AFXAPI operator>>(CArchive& ar, CFilterParams*& pParams);
