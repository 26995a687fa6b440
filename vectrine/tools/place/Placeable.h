// The things a command brings into the drawing through the place tool: a
// picture, a drawing object built beforehand, a new embedded object. Each
// places itself into the rectangle the user clicked or dragged and adds its
// objects as one undoable step, selected. BeginPlace hands one to the place
// tool.
#pragma once

#include "model/objects/ObjectsForward.h"

#include <Kernel/Ptr.h>
#include <afx.h>
#include <atltypes.h>

#include <memory>

class CGdiFile;
class COleDo;
class COleInsertDialog;
class CVectrineDoc;
class CVectrineView;

class CPlaceable
{
public:
    virtual ~CPlaceable() = default;

    // Names the thing in the status bar while it is placed.
    virtual CString GetDescription() const { return CString(); }
    // Puts the thing into the rectangle (spread units) of the spread;
    // position -1 puts it on top of the spread's current layer.
    virtual bool Place(CVectrineView*, int /*spread*/, const CRect& /*rect*/, int /*position*/) { return false; }
    // After the objects were added and selected; false takes the add back.
    virtual bool OnAdded(const CBaseDoVector&) { return true; }

    // Adds the objects as one "Paste" step and selects them: position -1 on
    // top of the spread's current layer, else at that index of the current
    // layer of the view's current spread.
    bool AddObjects(CVectrineView* pView, int spread, const CBaseDoVector& objects, int position);
    bool AddObject(CVectrineView* pView, int spread, CBaseDo* pObject, int position);
};

// A picture, turned into drawing objects that fill the rectangle; several
// objects are grouped unless asked not to, and a group of one is just its
// object.
class CPlaceableGdiFile : public CPlaceable
{
public:
    explicit CPlaceableGdiFile(CGdiFile* pPicture);
    ~CPlaceableGdiFile() override;

    void SetByteOption(bool group) { m_group = group; }
    void SetIntOption(int value) { m_intOption = value; }
    CString GetDescription() const override;
    bool Place(CVectrineView* pView, int spread, const CRect& rect, int position) override;
    // The picture's frame at 72000 units per inch: its natural size.
    CSize GetNaturalSize() const;

private:
    std::unique_ptr<CGdiFile> m_pPicture;
    bool m_group { true };
    int m_intOption { 100 };
};

// One drawing object, mapped from its bounds onto the rectangle.
class CPlaceableBaseDo : public CPlaceable
{
public:
    explicit CPlaceableBaseDo(CBaseDo* pObject);
    ~CPlaceableBaseDo() override;

    CString GetDescription() const override;
    bool Place(CVectrineView* pView, int spread, const CRect& rect, int position) override;
    CSize GetNaturalSize() const;

private:
    CBaseDoPtr m_object;
};

// A new embedded or linked object: of a class, or as the Insert Object
// dialog chose it. Its item is made when it is placed (or when its extent is
// asked for a file's object); a new item is opened for editing when asked.
// An item that cannot be made or opened takes the add back.
class CPlaceableOleDo : public CPlaceable
{
public:
    enum { KindNew = 0, KindFromFile = 1, KindLink = 2 };

    CPlaceableOleDo(CVectrineDoc* pDoc, REFCLSID clsid, bool openAfterPlacing);
    CPlaceableOleDo(CVectrineDoc* pDoc, const COleInsertDialog& dialog);
    ~CPlaceableOleDo() override;

    CString GetDescription() const override;
    bool Place(CVectrineView* pView, int spread, const CRect& rect, int position) override;
    bool OnAdded(const CBaseDoVector& objects) override;
    // A file's object is made now and its extent answered in document units;
    // (0, 0) for a new item, which a click places an inch square.
    CSize GetExtent();

    COleDo* GetOleObject() const;
    int GetKind() const { return m_nKind; }
    bool IsOpenedAfterPlacing() const { return m_bOpen; }

private:
    void MakeObject(CVectrineDoc* pDoc);
    bool CreateItem();
    bool OpenItem();

    Kernel::CPtr<COleDo> m_object;
    bool m_bOpen { false };
    int m_nKind { KindNew };
    CString m_fileName;
    CLSID m_clsid {};
    DWORD m_nAspect { 1 };
    HGLOBAL m_hIcon { nullptr };
    CVectrineView* m_pView { nullptr };
    int m_nSpread { -1 };
};

// Makes the place tool current and hands it the placeable (the tool owns it
// from then on) with its natural size (0 x 0: none) and the command that
// started the placing (0 for insertions). False when no place tool took it.
bool BeginPlace(CVectrineView* pView, CPlaceable* pPlaceable, int width, int height, UINT commandId);
