// Glue between connectors and objects across copies of an object tree. Each
// visitor walks tree A; an object of A is matched with the object at the
// same index path in tree B. Objects hand the walk on to the connectors that
// observe them, so connectors outside the tree glued into it are met too.
#pragma once

#include "model/objects/ObjectVisitor.h"

#include <afxtempl.h>

#include <vector>

class CConnectorDo;
class CUndoUnconnect;

struct ReconnectionInfo {
    CConnectorDo* connector { nullptr };
    CBaseDo* object { nullptr };
    int conPoint { -1 };
    int end { 0 };
};

// Shared walk: which objects lie in tree A and their counterparts in B.
class CVReconnectBase : public CObjectVisitor
{
public:
    CVReconnectBase(const CDoContainer* pTreeA, const CDoContainer* pTreeB) : m_pA(pTreeA), m_pB(pTreeB) {}

    void VisitObject(CBaseDo* pObject) override;

protected:
    virtual void VisitConnector(CConnectorDo* pConnector) = 0;
    bool InsideA(const CBaseDo* pObject, CArray<int>* pPath = nullptr) const;
    // The object at the same path in tree B; null when pObject is not in A.
    CBaseDo* Counterpart(const CBaseDo* pObject) const;
    CConnectorDo* CounterpartConnector(const CConnectorDo* pConnector) const;

    const CDoContainer* m_pA;
    const CDoContainer* m_pB;

private:
    std::vector<const CBaseDo*> m_seen;
};

// Records the glue of an object (tree A) and its saved copy (tree B), so
// that after the copy's state was put back into the object every glue can
// be made again on the object's side.
class CVBuildReconnectionList : public CVReconnectBase
{
public:
    CVBuildReconnectionList() : CVReconnectBase(nullptr, nullptr) {}

    // Object 1 is the live object, object 2 its copy.
    void Build(CBaseDo* pObject1, CBaseDo* pObject2);
    // Connectors or objects of the list inside object 2 are taken at the
    // same path in object 1; then every recorded end is glued again.
    void ReconnectFromList(CBaseDo* pObject1, CBaseDo* pObject2);
    const std::vector<ReconnectionInfo>& GetList() const { return m_list; }

protected:
    void VisitConnector(CConnectorDo* pConnector) override;

private:
    std::vector<ReconnectionInfo> m_list;
};

// After a set of objects was replaced by copies: every glue that touched the
// set moves to the copies; the originals lose their outside glue. With an
// undo record, each moved end is recorded, the copy named by its index
// path in tree B or directly.
class CVReconnectAll : public CVReconnectBase
{
public:
    CVReconnectAll(const CDoContainer* pTreeA, const CDoContainer* pTreeB, CUndoUnconnect* pEvent = nullptr,
                   bool byPath = false)
        : CVReconnectBase(pTreeA, pTreeB), m_pEvent(pEvent), m_byPath(byPath)
    {
    }

protected:
    void VisitConnector(CConnectorDo* pConnector) override;

private:
    // The glue of the end moved from the object to its copy.
    void Record(CBaseDo* pFrom, CBaseDo* pTo, int end);

    CUndoUnconnect* m_pEvent;
    bool m_byPath;
};

// Connectors copied together with their objects stay glued to the copies;
// glue to objects outside the copied set is not copied.
class CVReconnectGroup : public CVReconnectBase
{
public:
    using CVReconnectBase::CVReconnectBase;

protected:
    void VisitConnector(CConnectorDo* pConnector) override;
};
