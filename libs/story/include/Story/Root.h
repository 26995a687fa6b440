// The root of a document's text: the stories, the unit they measure in and
// the font map. Its main serialisation is the document's "Story" stream.
#pragma once

#include "FontMap.h"
#include "StoryForward.h"
#include "Unit.h"

#include <afx.h>

namespace Story {

class CRoot : public CObject
{
    DECLARE_DYNAMIC(CRoot)
public:
    enum SerializeType { TypeMain = 0 };

    // Neither the factory nor the unit is taken over.
    CRoot(CFactory* pFactory, const CUnit& unit);
    ~CRoot() override;

    CFactory* GetFactory() const { return m_pFactory; }
    const CUnit& GetUnit() const { return m_unit; }
    CFontMap& GetFontMap() { return m_fontMap; }
    const CFontMap& GetFontMap() const { return m_fontMap; }
    int GetStoryCount() const { return 0; }

    // Forgets every story and the current layout; the unit and font map stay.
    void Init();
    void ClearCurrentLayout() {}
    // Lays out what is waiting; true while more is left.
    bool PartialUpdate() { return false; }
    void FullUpdate(bool) {}

    void SerializeMain(CArchive& ar, int type);

private:
    CFactory* m_pFactory;
    CUnit m_unit;
    CFontMap m_fontMap;
};

} // namespace Story
