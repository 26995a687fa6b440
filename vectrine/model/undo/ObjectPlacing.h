// Placing new objects on a spread and deleting the selected objects, each as
// one undoable step bracketed by the structural-change hints.
#pragma once

#include "model/objects/ObjectsForward.h"

#include <afxstr.h>

class CSelection;
class CVectrineDoc;

// Adds the object to the current layer of the spread and makes it the whole
// selection. Nothing happens without a document or object, or for a spread
// index that names no spread.
void AddNewObject(CVectrineDoc* pDoc, CBaseDo* pObject, int spreadIndex, const CString& description);
// The same for several objects, added in order; nothing for an empty list.
void AddNewObjects(CVectrineDoc* pDoc, const CBaseDoVector& objects, int spreadIndex, const CString& description);
// Removes the selected objects from their spread; the step is named "Clear"
// without a description. Nothing happens when nothing is selected.
void DeleteSelection(CSelection& selection, const CString* pDescription = nullptr);
