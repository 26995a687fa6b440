// A user-visible text loaded on first use: a string-table entry (from the
// localised resource library when one is loaded) or a raw text resource of
// the program's own module.
#pragma once

#include <afx.h>

class CResourceString
{
public:
    CResourceString() = default;
    explicit CResourceString(UINT id) : m_nID(id) {}

    // Makes it the raw text resource of that id; the text is loaded again.
    void SetRaw(UINT id);
    // Empty when the resource is missing; a failed load is not retried.
    const CString& Get() const;
    operator const CString&() const { return Get(); }

private:
    UINT m_nID { 0 };
    bool m_bRaw { false };
    mutable bool m_bLoaded { false };
    mutable CString m_strText;
};
