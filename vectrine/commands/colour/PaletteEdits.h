// Edits of a colour table entry through the colour selector.
#pragma once

class CColourTableVn;
class CVectrineDoc;

// Opens the colour selector on entry index of the table (a linked entry on
// its base colour, under the entry's name) and, on OK, puts the result in
// its place as one undoable step ("Edit Gallery Colour"). False when
// cancelled or the index is out of range.
bool EditColourTableEntry(CVectrineDoc& doc, CColourTableVn& table, int index);
