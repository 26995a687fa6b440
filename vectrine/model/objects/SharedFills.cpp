#include "model/objects/SharedFills.h"

#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillSolid.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace {

struct Table {
    std::mutex lock;
    std::unordered_map<COLORREF, QuarnGDI::CFillSolid*> fills;
    size_t sweepAt { 1024 };
};

// Never destroyed: objects outliving the program's statics still release
// their copies.
Table& TheTable()
{
    static Table* const pTable = new Table;
    return *pTable;
}

// The colour of a fill the table shares: a solid fill of exactly that class
// with no shade, whose colour is an RGB value of exactly that class with no
// name and a tint of plus zero. Such fills of one value write the same bytes.
bool SharedKey(const QuarnGDI::CFill& fill, COLORREF& key)
{
    using QuarnGDI::CFillSolid;
    using QuarnGDI::CRGBColour;
    if (fill.GetRuntimeClass() != RUNTIME_CLASS(CFillSolid) || fill.GetShade() != 0 || fill.GetControlCount() != 0)
        return false;
    const QuarnGDI::CColour* pColour = static_cast<const CFillSolid&>(fill).GetColour();
    if (pColour == nullptr || pColour->GetRuntimeClass() != RUNTIME_CLASS(CRGBColour) || !pColour->GetName().IsEmpty() ||
        pColour->GetTint() != 0 || std::signbit(pColour->GetTint()))
        return false;
    key = static_cast<const CRGBColour*>(pColour)->GetColour();
    return true;
}

void SweepLocked(Table& table)
{
    for (auto it = table.fills.begin(); it != table.fills.end();) {
        // Only the table's own reference left: no holder can take another
        // but through the table, whose lock is held.
        if (it->second->GetRefCount() == 1) {
            it->second->Release();
            it = table.fills.erase(it);
        } else {
            ++it;
        }
    }
    table.sweepAt = std::max<size_t>(1024, table.fills.size() * 2);
}

} // namespace

QuarnGDI::CFillSolid* CSharedFills::Share(const QuarnGDI::CFill& fill)
{
    if (fill.IsSharedValue()) {
        // Already the table's copy (it never changes: held, not written).
        fill.AddRef();
        return static_cast<QuarnGDI::CFillSolid*>(const_cast<QuarnGDI::CFill*>(&fill));
    }
    COLORREF key = 0;
    if (!SharedKey(fill, key))
        return nullptr;
    Table& table = TheTable();
    const std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.fills.find(key);
    if (found == table.fills.end()) {
        if (table.fills.size() >= table.sweepAt)
            SweepLocked(table);
        auto* pFill = new QuarnGDI::CFillSolid(key);
        pFill->MarkSharedValue();
        pFill->AddRef();  // the table's own
        found = table.fills.emplace(key, pFill).first;
    }
    found->second->AddRef();
    return found->second;
}

bool CSharedFills::Holds(const QuarnGDI::CFill* pFill)
{
    return pFill->IsSharedValue();
}

void CSharedFills::AddRef(const QuarnGDI::CFill* pFill)
{
    pFill->AddRef();
}

void CSharedFills::Release(const QuarnGDI::CFill* pFill)
{
    pFill->Release();
}

size_t CSharedFills::GetCount()
{
    Table& table = TheTable();
    const std::lock_guard<std::mutex> hold(table.lock);
    return table.fills.size();
}

void CSharedFills::Sweep()
{
    Table& table = TheTable();
    const std::lock_guard<std::mutex> hold(table.lock);
    SweepLocked(table);
}
