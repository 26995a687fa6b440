// The older line style that places a display list along its line. It only
// carries the list and a name into the conversion, which makes a chain line
// of them; it draws nothing itself.
#pragma once

#include "model/tables/oldstyles/OldLineStyles.h"

#include <memory>

class CDisplayList;

class CLsDisplayList : public CLsBase
{
    DECLARE_SERIAL(CLsDisplayList)
public:
    CLsDisplayList();
    ~CLsDisplayList() override;

    CObjectWa* CopyFrom(const CObjectWa* other) override;
    void Serialize(CArchive& ar) override;

    // Null when the style has none.
    const CDisplayList* GetDisplayList() const { return m_pList.get(); }
    // Takes the list.
    void SetDisplayList(CDisplayList* pList);
    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }

private:
    std::unique_ptr<CDisplayList> m_pList;
    CString m_name;
};
