// Collects the distinct identities of the brushes that objects' strokes use,
// in the order first met (strokes without a brush name none).
#pragma once

#include "model/tables/brushes/ObjectStrokeBrushVisitorBase.h"

#include <Common/CryptoID.h>

#include <vector>

class CObjectStrokeBrushIDVisitor : public CObjectStrokeBrushVisitorBase
{
public:
    const std::vector<QCCryptoID>& GetIDs() const { return m_ids; }
    int GetCount() const { return static_cast<int>(m_ids.size()); }
    bool Contains(const QCCryptoID& id) const;

protected:
    void VisitStrokeObject(CFilledDo* pObject, QuarnGDI::CLineStyleStroke* pStyle) override;

private:
    std::vector<QCCryptoID> m_ids;
};
