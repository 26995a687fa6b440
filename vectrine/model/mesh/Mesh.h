// A gradient mesh: a rectangular net of bezier patches over the unit square
// (y grows downwards). Subclasses give the nodes colours and scan the field
// (CScanMesh); the interactive editor's hooks come with the editor.
#pragma once

#include "model/mesh/MeshEditorState.h"

#include <Q2DLtGeneral.h>
#include "model/mesh/MeshNet.h"

#include <atltypes.h>
#include <Q2DDblPoint.h>

#include <memory>

class CMesh_Item;
class CMesh_Node;
class Q2DMatrix3x3;

class CMesh : public CObject
{
    DECLARE_SERIAL(CMesh)
public:
    CMesh();
    ~CMesh() override;
    CMesh(const CMesh&) = delete;
    CMesh& operator=(const CMesh&) = delete;

    // The net stream, then 16.
    void Serialize(CArchive& ar) override;
    // Reads the mesh stream whose first value the caller has already read.
    void LoadAfter(CArchive& ar, DWORD firstValue);

    virtual void CopyFrom(const CMesh& other);
    // A regular net of rows x columns patches (both at least 1).
    virtual void Create(UINT rows, UINT columns);
    virtual void RemoveAll();
    virtual void Regularise();
    virtual CMesh* Clone() const;
    // The mouse editor's window hooks: a host gives the window, a device
    // context on it and where the unit square lies in it (window pixels).
    virtual CRect GetScreenRect() const { return CRect(); }
    virtual CRect GetReferenceRect() const { return CRect(); }
    virtual HWND GetWindow() const { return nullptr; }
    virtual HDC GetDC() { return nullptr; }
    virtual void ReleaseDC(HDC) {}

    // Edit notifications from the net.
    virtual void OnInsertSpline(CMesh_Node*, int, double) {}
    virtual void OnInsertJunction(CMesh_Node*, int, double, CMesh_Node*) {}
    virtual void PreDeleteSpline(CMesh_Node*, int) {}
    virtual void OnDeleteSpline(CMesh_Node*, int) {}
    virtual void OnRemoveNode(CMesh_Node*) {}
    // Border junctions stay on the unit square's sides.
    virtual bool IsFixedToRect() const { return true; }
    virtual void OnChanged() {}
    virtual bool IsEditable() const { return true; }

    // Whether the line through node in the direction may go: inner lines
    // always, border lines only of a free mesh with two more lines beside.
    bool CanDeleteSpline(const CMesh_Node* node, int direction) const;
    bool CanDeleteNode(const CMesh_Node* junction) const;
    // Moves a node; the opposite handle of a control point follows its
    // junction's smoothness (mirrored, kept in line, or left alone).
    void SetControlPointPosition(CMesh_Node* node, double x, double y);
    // Reshapes the cubic edge leaving node so that its point at t moves by
    // delta from where it was with the given starting handles.
    void DragCurvePoint(CMesh_Node* node, int direction, double t, const Q2DDblPoint startHandles[2], const Q2DDblPoint& delta);
    void SetChanged() { m_changed = true; }

    // Junctions of a mesh fixed to its rectangle are held to the square.
    void SetNodePosition(CMesh_Node* node, double x, double y);
    // Every node through the matrix.
    void Transform(const Q2DMatrix3x3& matrix);

    // The mouse editor, for a host that forwards its window's messages.
    // What is under a window point (never null; a none item for nothing).
    std::unique_ptr<CMesh_Item> HitTest(int x, int y) const;
    // The patch point under a window point; null outside every patch.
    std::unique_ptr<CMesh_Item> HitPatch(int x, int y) const;
    void OnLButtonDown(UINT flags, int x, int y);
    void OnMouseMove(UINT flags, int x, int y);
    void OnLButtonUp(UINT flags, int x, int y);
    // Each answers whether it handled the key.
    bool OnKeyDown(UINT key, UINT repeat, UINT flags);
    bool OnKeyUp(UINT key, UINT repeat, UINT flags);
    bool OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    bool OnSysKeyUp(UINT key, UINT repeat, UINT flags);
    // Escape: the net goes back to its state at the mouse-down.
    void CancelDrag();
    bool CanDeleteSelection() const;
    void DeleteSelection();
    void InsertAtTarget();
    void SelectPatchAt(int x, int y);
    void DeselectAll();
    void RestoreFromSaved();
    void ClearTarget();
    // Takes the point item (a curve or patch point) as the new target.
    void SetTarget(const CMesh_Item& point);
    const CMesh_Item* GetTarget() const;
    const CMesh_Item* GetHover() const;
    bool IsDragging() const;
    // Transform mode: a quadrilateral around the selected junctions (the
    // whole reference rectangle when none is selected) moves them.
    void SetTransformMode(bool on);
    bool IsTransformMode() const;
    QUITransformQuad& GetTransformQuad();
    // The reference rectangle onto the screen rectangle.
    Q2DLtGeneral GetEditorTransform() const;
    // The quad's matrix applied to the selected junctions and their handles
    // from where they were when the mode began, in whole reference pixels.
    void ApplyTransformQuad();
    // Every node, tangent and edge, the target: what the editor draws.
    std::unique_ptr<CMesh_Item> CollectItems() const;
    // XOR drawing on the host's context: twice leaves nothing.
    void DrawItem(const CMesh_Item* item, int mode);

    // Between mesh coordinates and window pixels through the screen rectangle.
    CPoint MeshToWindow(const Q2DDblPoint& point) const;
    Q2DDblPoint WindowToMesh(const CPoint& point) const;
    Q2DDblPoint WindowDeltaToMesh(const CSize& delta) const;

    // The editor's drawing, one operation per kind of item.
    virtual void DrawBox(HDC dc, const CRect& band) const;
    virtual void DrawNode(HDC dc, const CMesh_Node* node, int mode) const;
    virtual void DrawCurve(HDC dc, const CMesh_Node* junction, int direction) const;
    virtual void DrawCurvePoint(HDC dc, const Q2DDblPoint& point, int mode) const;
    virtual void DrawTangent(HDC dc, const CMesh_Node* junction, const CMesh_Node* handle) const;
    virtual void DrawTarget(HDC dc, const Q2DDblPoint& point, int mode) const;

    CMesh_Net& GetNet() { return m_net; }
    const CMesh_Net& GetNet() const { return m_net; }
    bool IsChanged() const { return m_changed; }
    void ClearChanged() { m_changed = false; }

protected:
    CMesh_Net m_net;
    bool m_changed { false };

private:
    CMesh_EditorState& Editor() const;
    void DrawAll(int mode);
    void EraseFeedback();
    void FinishDrag(int x, int y, bool notify);
    // A key in transform mode goes to the quad, redrawn around it.
    bool ForwardKeyToQuad(UINT key, bool down, bool system);

    mutable std::unique_ptr<CMesh_EditorState> m_editor;
};
