/*
 * Keeps one maker function per document part and calls it on request, so the document model need
 * not know the classes that make the parts.
 */
#include "model/host/DocumentParts.h"

namespace DocumentParts {

namespace {

// Constant-initialised: set from other sources' static initialisers.
EmbeddedItemMaker g_embeddedItem = nullptr;
RecoveryCopyMaker g_recoveryCopy = nullptr;

} // namespace

// A later registration replaces the earlier one.
bool SetEmbeddedItemMaker(EmbeddedItemMaker maker)
{
    g_embeddedItem = maker;
    return true;
}

bool SetRecoveryCopyMaker(RecoveryCopyMaker maker)
{
    g_recoveryCopy = maker;
    return true;
}

COleServerItem* MakeEmbeddedItem(CVectrineDoc* pDoc) { return g_embeddedItem ? g_embeddedItem(pDoc) : nullptr; }

std::unique_ptr<CObject> MakeRecoveryCopy(CVectrineDoc* pDoc)
{
    return g_recoveryCopy ? g_recoveryCopy(pDoc) : nullptr;
}

} // namespace DocumentParts
