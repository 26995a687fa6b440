// Searching and replacing entries of adjustment lists (lists may nest).
#pragma once

class CFilterParams;

// The list itself when of the type, else the first entry of the type found
// depth first; null when there is none.
CFilterParams* FindFilterParams(CFilterParams* pList, int type);
// A new list with every entry of pEntry's type replaced by pEntry itself and
// every other entry cloned, in the same order; pEntry when the list itself
// is of that type.
CFilterParams* ReplaceFilterParams(CFilterParams* pEntry, const CFilterParams* pList);
