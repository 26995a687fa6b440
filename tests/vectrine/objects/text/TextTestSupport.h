// What the text tests share: artistic text in a story root, object records
// through an archive with the kernel's pointer maps, and runs recorded as
// the enumerators cut them.
#pragma once

#include "objects/StoryFactory.h"
#include "objects/text/ArtTextDo.h"
#include "objects/text/TextAtt.h"
#include "objects/text/TextRuns.h"

#include <Kernel/PtrMapsSession.h>
#include <Story/Root.h>
#include <Story/Unit.h>
#include <TestSupport/ArchiveBytes.h>

#include <vector>

namespace TextTest {

struct CTextRoot
{
    CStoryFactory factory;
    Story::CRoot root { &factory, Story::CUnit(72000) };
};

inline Kernel::CPtr<CArtTextDo> MakeArtText(Story::CRoot& root, const wchar_t* text)
{
    Kernel::CPtr<CArtTextDo> object = new CArtTextDo;
    object->SetDocumentRoot(&root);
    object->SetText(text);
    return object;
}

inline TestSupport::Bytes StoreObject(CBaseDo* pObject)
{
    return TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        ar.WriteObject(pObject);
    });
}

inline CBaseDoPtr LoadObject(const std::vector<BYTE>& bytes)
{
    CBaseDoPtr loaded;
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) {
        Persist::CPtrMapsSession maps(ar);
        CBaseDo* pObject = nullptr;
        ar >> pObject;
        loaded = pObject;
    });
    return loaded;
}

struct CRecordedRun
{
    CString text;
    double angle;
    int rotation;
};

class CRunRecorder : public CTextRunSink
{
public:
    void OnRun(const CTextRunData& run) override
    {
        runs.push_back({ run.text, run.extraAngle, run.atts ? run.atts->GetInt(Story::GlyphIntRotation) : 0 });
    }
    std::vector<CRecordedRun> runs;
};

} // namespace TextTest
