// CGroupDo: the plain group: the Group command and every grouped import.
#pragma once

#include "model/objects/ContainerDo.h"

class CGroupDo : public CContainerDo
{
    DECLARE_SERIAL(CGroupDo)
public:
    enum { ContextId = 32969 };

    CGroupDo() = default;
    explicit CGroupDo(int kind) : CContainerDo(kind) {}
    // Moves the objects out of the vector into the new group.
    CGroupDo(CBaseDoVector& objects, int kind) : CContainerDo(objects, kind) {}

    void Serialize(CArchive& ar) override;
    int GetContextId() const override { return ContextId; }
    void Render(QuarnGDI::CRenderContextStack* pStack) override;
    void AcceptVisitorLeaf(CObjectVisitor& visitor) override;
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    bool SavePlacement(std::vector<double>& placement) const override;
    void RestorePlacement(const double*& from) override;
    bool MovesBackExactly(const CSize& offset) const override;

protected:
    bool BoundsFollowMove(const CSize& offset) const override;
};
