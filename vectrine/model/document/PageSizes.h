// The user-editable list of page sizes, kept in the registry ("Custom
// Pages", value "Page Sizes"), sorted by name; the animation sizes keep
// their own order under "Animation Sizes".
#pragma once

#include "model/base/KArray.h"
#include "model/document/PageSize.h"
#include "model/settings/Configurable.h"

class CPageSizes : public CKArray<CPageSize>, public CConfigurable
{
    DECLARE_SERIAL(CPageSizes)
public:
    CPageSizes();

    CString GetKeyName() const override { return L"Custom Pages"; }
    void SaveTo(LPCTSTR key) override;
    void LoadFrom(LPCTSTR key) override;
    void Serialize(CArchive& ar) override;

    virtual void SetDefaults();
    // Same compare as the sort; -1 when none.
    int FindByName(LPCWSTR name) const;
    // The first entry whose width lies within 5 units of the smaller value
    // and whose height within 5 units of the larger; -1 when none.
    int FindBySize(int width, int height) const;

    static CSize GetMaxPageSize() { return CSize(10800000, 10800000); }
    static CSize GetMinPageSize() { return CSize(7200, 7200); }

protected:
    virtual CString GetValueName() const { return L"Page Sizes"; }
    virtual bool IsSorted() const { return true; }
};

class CAnimationSizes : public CPageSizes
{
    DECLARE_SERIAL(CAnimationSizes)
public:
    void SetDefaults() override;

protected:
    CString GetValueName() const override { return L"Animation Sizes"; }
    bool IsSorted() const override { return false; }
};
