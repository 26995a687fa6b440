// The parts of a document that the program above the document model makes:
// the item serving the document embedded in another one, and the recovery
// copy kept while it is open. Each part's source registers its maker when
// the program is loaded; a document made without a maker has no such part.
#pragma once

#include <afx.h>

#include <memory>

class COleServerItem;
class CVectrineDoc;

namespace DocumentParts {

using EmbeddedItemMaker = COleServerItem* (*)(CVectrineDoc* pDoc);
using RecoveryCopyMaker = std::unique_ptr<CObject> (*)(CVectrineDoc* pDoc);

// True, so that a source can register from a static initialiser.
bool SetEmbeddedItemMaker(EmbeddedItemMaker maker);
bool SetRecoveryCopyMaker(RecoveryCopyMaker maker);

// Null without a maker.
COleServerItem* MakeEmbeddedItem(CVectrineDoc* pDoc);
std::unique_ptr<CObject> MakeRecoveryCopy(CVectrineDoc* pDoc);

} // namespace DocumentParts
