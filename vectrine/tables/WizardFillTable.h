// The fills the wizards offer: one table per process, owned by the module
// that made it.
#pragma once

#include <Kernel/Ptr.h>
#include <QuarnGDI/Fill.h>

#include <vector>

struct CWizardFillTable {
    std::vector<Kernel::CPtr<QuarnGDI::CFill>> fills;
};

// The table, made by this module on first use.
CWizardFillTable& GetWizardFillTable();
bool HasWizardFillTable();
// Another module's table for this process (this module does not own it).
void SetWizardFillTable(CWizardFillTable* table);
// Deletes the table when this module owns it, and forgets it either way.
void ReleaseWizardFillTable();
