// Unit lists and CAD units number their units by index; the units table
// numbers them by id. These translate between the two.
#pragma once

int UnitCodeToUnitIndex(int unitCode);
// Index 12 and every index without a unit give id 12.
int UnitIndexToUnitCode(int unitIndex);
