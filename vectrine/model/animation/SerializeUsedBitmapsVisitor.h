// Collects the shared bitmaps a document (or a spread, or a selection) uses,
// in the order first met and each once, and writes exactly those into the
// document's bitmaps stream; reading the stream hands each bitmap to the
// process-wide bitmap table.
#pragma once

#include "model/bitmaps/BitmapVisitor.h"

#include <Kernel/Ptr.h>

#include <vector>

class CSerializeUsedBitmapsVisitor : public CBitmapVisitor
{
public:
    CSerializeUsedBitmapsVisitor();
    ~CSerializeUsedBitmapsVisitor() override;

    // The layer's objects, then its paper texture.
    void VisitLayer(CLayer* pLayer) override;
    void AddBitmap(CSharedBitmap* pBitmap) override;

    // Reading refuses a count the stream cannot hold and any record that is
    // not a shared bitmap.
    void Serialize(CArchive& ar);

    const std::vector<Kernel::CPtr<CSharedBitmap>>& GetBitmaps() const { return m_bitmaps; }

private:
    std::vector<Kernel::CPtr<CSharedBitmap>> m_bitmaps;
};
