// What the text tests share: artistic text in a story root, object records
// through an archive with the kernel's pointer maps, and runs recorded as
// the enumerators cut them.
#pragma once

#include "model/base/LtGeneral.h"
#include "model/objects/StoryFactory.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/objects/text/TextRuns.h"

#include <Common/FF.h>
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

// Writes an artistic text record of an older schema: the object's own part,
// no older text object, the rectangles that schema holds and the older
// transform, which moves by (10, 20) in 1/1440 inch.
class COldArtTextWriter : public CArtTextDo
{
public:
    explicit COldArtTextWriter(int schema, CObject* pOldText = nullptr) : m_schema(schema), m_pOldText(pOldText) {}
    CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CArtTextDo); }
    void Serialize(CArchive& ar) override
    {
        ar << m_schema;
        CFilledDo::Serialize(ar);
        ar.WriteObject(m_pOldText);
        RECT first { 1000, 2000, 3000, 4000 }, second { 5000, 6000, 9000, 8000 };
        if (m_schema <= 13)
            QCFF::Serialize(ar, first);
        CLtGeneral transform(1, 0, 10, 0, 1, 20);
        transform.Serialize(ar);
        if (m_schema == 2 || (m_schema >= 11 && m_schema <= 13))
            QCFF::Serialize(ar, second);
    }

private:
    int m_schema;
    CObject* m_pOldText;
};

} // namespace TextTest
