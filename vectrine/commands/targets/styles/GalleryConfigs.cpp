/*
 * Puts the fill and transparency gallery tables on the preferences' list of configurables, each
 * entry point walking its own fixed set of tables and passing them one by one to a shared helper
 * with their category.
 */
#include "commands/targets/styles/GalleryConfigs.h"

#include "model/settings/Preferences.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/gallery/GalleryTables.h"

namespace {

void Remember(CConfigurable* pTable, int category)
{
    CPreferences* pPreferences = CPreferences::Instance();
    // Entries are compared by address, so two separate tables with equal contents would both be
    // added.
    for (int i = 0; i < pPreferences->GetPrefConfigCount(); ++i)
        if (pPreferences->GetPrefConfig(i)->m_pConfigurable == pTable)
            return;
    pPreferences->AddPrefConfig(pTable, category);
}

} // namespace

void RememberFillGalleries()
{
    for (CFillTable* pTable : { GetLinearFillTable(), GetRadialFillTable(), GetEllipseFillTable(), GetConicalFillTable(),
                                GetFractalFillTable(), GetMeshFillTable(), GetSquareFillTable(),
                                GetFourColourFillTable(), GetThreeColourFillTable() })
        Remember(pTable, CPreferences::CategoryFills);
}

void RememberTransparencyGalleries()
{
    for (CTransTable* pTable : { GetWizardTransTable(), GetDefaultTransTable() })
        Remember(pTable, CPreferences::CategoryTransparency);
}
