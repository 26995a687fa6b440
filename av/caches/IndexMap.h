// The MPEG index cache's map of indexed files, stored by MFC's object writing
// under the name "CIndexMap". Its entries are the MPEG readers' to define; the
// class is known by name from load on, so that a stored cache reads back.
#pragma once

#include <afx.h>

namespace QuarnAV {

class CIndexMap : public CObject
{
    DECLARE_SERIAL(CIndexMap)

public:
    CIndexMap() = default;
    void Serialize(CArchive& ar) override;
    // The schema the stored map was written with.
    UINT GetLoadedSchema() const { return m_loadedSchema; }

private:
    UINT m_loadedSchema { 10 };
};

} // namespace QuarnAV
