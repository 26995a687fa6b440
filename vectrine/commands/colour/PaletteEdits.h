// Edits of a colour table entry through the colour selector.
#pragma once

class CAppPalettes;
class CColourTableVn;
class CVectrineDoc;

namespace QuarnGDI {
class CColour;
}

// Opens the colour selector on entry index of the table (a linked entry on
// its base colour, under the entry's name) and, on OK, puts the result in
// its place as one undoable step ("Edit Gallery Colour"). False when
// cancelled or the index is out of range.
bool EditColourTableEntry(CVectrineDoc& doc, CColourTableVn& table, int index);

// Adds a colour to a table as one undoable step ("Add New Colour..."): with
// the dialog, the colour chosen in the colour selector (the palette manager
// when the table is the user palette in use; a linked colour stays linked),
// else a copy of the colour. A colour the table holds already is not added
// again; with warn the user hears so. False when nothing was added.
bool AddColourToTable(CAppPalettes& palettes, CVectrineDoc& doc, CColourTableVn& table, const QuarnGDI::CColour* pColour,
                      bool dialog, bool warn);

// Removes entry index of the table as one undoable step ("Edit Gallery
// Colour"), once the user agreed to the question naming the colour; with the
// left Ctrl key held down the question is not asked. False when the user
// said no or the index is out of range.
bool DeleteColourTableEntry(CVectrineDoc& doc, CColourTableVn& table, int index);
