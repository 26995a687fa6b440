// CImportMan: turns data from outside the view into drawing objects: the
// clipboard (Paste, Paste Link, Paste Special), drops on the view from other
// programs and from the view itself, and new embedded objects. Each drawing
// view owns one.
//
// The program's selection formats come from outside the program as well (a
// second instance, any program that writes them): they are read through the
// archive with the document-content class test, counts bounded by the data,
// and a stream that cannot be read is the archive's error and pastes nothing.
#pragma once

#include "model/objects/ObjectsForward.h"

#include <afx.h>
#include <atltypes.h>
#include <wtypes.h>

class CGdiFile;
class COleDataObject;
class CSelection;
class CSelectionInfo;
class CVectrineDoc;
class IImportView;

class CImportMan : public CObject
{
public:
    // Paste flags.
    enum { PasteLink = 1, PasteCopy = 2, PasteCommand = 4 };
    // Internal drags: none, or the drag tool's own mode.
    enum { DragNone = 0 };

    CImportMan(CVectrineDoc* pDoc, IImportView* pView) : m_pDoc(pDoc), m_pView(pView) {}

    void SetDragOffset(int x, int y) { m_dragOffset = CPoint(x, y); }
    void SetInternalDrag(int mode) { m_nInternalDrag = mode; }
    int GetInternalDrag() const { return m_nInternalDrag; }

    // Whether the data (null: the clipboard) holds something the program can
    // paste with the flags.
    bool CanPaste(COleDataObject* pData, int flags);
    // Runs the paste handlers in order until one succeeds; one command group
    // (one undo step) and the wait cursor for the whole paste. Data that
    // cannot be read gives the import manager's message and pastes nothing.
    bool PasteData(COleDataObject* pData, int flags, int x = 0, int y = 0, CLIPFORMAT format = 0, int index = -1);
    void PasteSpecial();
    // What the drop target shows while data is dragged over the view.
    bool GetPasteInfo(CSize& size, CPoint& offset, CString& name, COleDataObject* pData);
    // The top-left corner that centres a rectangle of that size in the view.
    CPoint CenterInView(int width, int height) const;
    // The picture of the data: format 0 tries the metafile, enhanced
    // metafile, transparent and plain DIB in that order. Null when none.
    static CGdiFile* GetPictureFromData(COleDataObject& data, CLIPFORMAT format);

    // Reads a selection stream into the selection (and the positional
    // format's information). Only document content is made; damage raises
    // the archive's exception and leaves the selection empty.
    static void ReadSelection(CFile& file, CSelection& selection, CSelectionInfo* pInfo);

private:
    bool DoPaste(COleDataObject& data, int flags, const CPoint& point, CLIPFORMAT format);
    bool PasteOwnFormat(COleDataObject& data, int flags, const CPoint& point, CLIPFORMAT format);
    bool PasteOwnSelection(COleDataObject& data, int flags, const CPoint& point);
    bool DropOwnSelection(int flags, const CPoint& point);
    bool PasteDroppedFile(COleDataObject& data, int flags, const CPoint& point, CLIPFORMAT format);
    bool PastePicture(COleDataObject& data, int flags, const CPoint& point, CLIPFORMAT format);
    bool PasteTextAsNewObject(COleDataObject& data, int flags, const CPoint& point, CLIPFORMAT format);
    // Adds the objects to the spread as one "Paste" and selects them.
    void AddPasted(const CBaseDoVector& objects, int spread);
    // Places a picture at its natural size: centred in the view for a
    // command, else with its top-left at the point.
    bool PlacePicture(const CGdiFile& picture, int flags, const CPoint& point);
    bool IsTextEditing() const;

    CVectrineDoc* m_pDoc;
    IImportView* m_pView;
    int m_nInternalDrag { DragNone };
    CPoint m_dragOffset { 0, 0 };
};
