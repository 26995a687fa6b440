// One recorded call of a render-user interface: the id of the recorder that got
// it and of the child recorder it opened, and in each concrete class the call's
// arguments. Replay calls the same operation on another user.
#pragma once

#include "records/RecordsForward.h"

#include <Kernel/Persist.h>

namespace QuarnAV::Rec {

// Every record class writes this schema, and the record part under it.
constexpr LONG kRecordSchema = 10;

class CRecord : public CPersist
{
public:
    CRecord() = default;
    CRecord(const CRecord&) = default;
    CRecord& operator=(const CRecord&) = delete;
    ~CRecord() override = default;

    // The record part: schema, tree id, child tree id. Each class writes its own
    // schema first and its fields after this part.
    void Serialize(CArchive& ar) override;
    virtual CRecord* Clone() const = 0;
    // The user of the record's tree, or null; replay only reads the record.
    virtual void Play(CRenderBase* user, CRecMap& map) const = 0;
    // No caller asks these; their answers are fixed.
    virtual LONG GetRecordFlags() const { return 0; }
    virtual bool IsMarker() const { return false; }

    LONG GetTreeID() const { return m_treeID; }
    LONG GetChildTreeID() const { return m_childTreeID; }
    void SetTreeIDs(LONG treeID, LONG childTreeID)
    {
        m_treeID = treeID;
        m_childTreeID = childTreeID;
    }

private:
    LONG m_treeID { 0 };
    LONG m_childTreeID { 0 };
};

} // namespace QuarnAV::Rec
