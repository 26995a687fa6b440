/*
 * Holds the process's table pointer beside a flag saying whether it was made here, so release
 * deletes a table of its own but merely forgets a lent one.
 */
#include "tables/WizardFillTable.h"

namespace {

CWizardFillTable* g_table = nullptr;
bool g_owned = false;

} // namespace

CWizardFillTable& GetWizardFillTable()
{
    if (!g_table) {
        g_table = new CWizardFillTable;
        g_owned = true;
    }
    return *g_table;
}

bool HasWizardFillTable() { return g_table != nullptr; }

void SetWizardFillTable(CWizardFillTable* table)
{
    ReleaseWizardFillTable();
    g_table = table;
    g_owned = false;
}

void ReleaseWizardFillTable()
{
    if (g_owned)
        delete g_table;
    g_table = nullptr;
    g_owned = false;
}
