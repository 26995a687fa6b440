// One level of a spread's stack of drawing objects; in an animation one
// frame with its duration and frame style. A layer is a child list, so tools,
// commands and visitors treat it like any container of objects.
#pragma once

#include "model/document/LayerIndex.h"
#include "model/objects/DoContainer.h"
#include "model/objects/ObjectsForward.h"

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/QuarnGDIForward.h>

#include <afx.h>

#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

class CSpread;

class CLayer : public CObject, public CDoContainer, public Kernel::CRefCount
{
    DECLARE_SERIAL(CLayer)
public:
    enum Flag { FlagLocked = 0, FlagPrintable = 1, FlagVisible = 2, FlagRollover = 3 };
    enum FrameStyle { FrameNormal = 0, FrameOverlay = 1, FrameBackground = 2 };
    static constexpr int kDefaultFlags = 6;  // visible and printable
    static constexpr COLORREF kDefaultColour = 0xFF6000;

    CLayer();
    explicit CLayer(const CString& name);
    ~CLayer() override;

    void Serialize(CArchive& ar) override;

    virtual bool IsWebLayer() const { return false; }
    virtual void Accept(CObjectVisitor& visitor);
    // True when any object of the list is one of this layer's.
    virtual bool ContainsAny(const CDoContainer& list) const;
    virtual bool Contains(const CBaseDo* pObject) const { return IndexOf(pObject) >= 0; }
    virtual void MoveObject(CBaseDo* pObject, int index);
    virtual void Render(QuarnGDI::CRenderContextStack& stack);
    virtual void CopyValues(const CLayer& other);

    const CString& GetName() const { return m_strName; }
    void SetName(const CString& name) { m_strName = name; }
    int GetFlags() const { return m_nFlags; }
    void SetFlags(int flags) { m_nFlags = flags; }
    bool HasFlag(int bit) const { return (m_nFlags & (1 << bit)) != 0; }
    void SetFlag(int bit, bool on);
    CSpread* GetSpread() const { return m_pSpread; }
    // Attaches every object to the layer.
    void SetSpread(CSpread* pSpread);
    int GetFrameDuration() const { return m_nFrameDuration; }
    void SetFrameDuration(int hundredths) { m_nFrameDuration = hundredths; }
    int GetFrameStyle() const { return m_nFrameStyle; }
    void SetFrameStyle(int style) { m_nFrameStyle = style; }
    COLORREF GetColour() const { return m_colour; }
    void SetColour(COLORREF colour) { m_colour = colour; }
    QuarnGDI::CFill* GetPaperTexture() const { return m_pTexture.Get(); }
    double GetTextureScale() const { return m_dTextureScale; }
    bool IsTextureOpaque() const { return m_nTextureOpaque != 0; }
    // Takes the texture (null for none).
    void SetPaperTexture(QuarnGDI::CFill* pTexture, double scale, bool opaque);

    // Same class, name, flags and frame settings; no objects, no texture.
    CLayer* CloneEmpty() const;
    // Everything but the colour, with copies of the objects.
    CLayer* Clone() const;
    // Union of the objects' bounds with effects.
    CRect GetBounds() const;
    // Appends the places, lowest first, of the objects that may meet the
    // rectangle (edges included): every object a hit test or a marquee there
    // could find, and every object that could show there. Safe from several
    // threads at once while nobody edits the layer.
    void FindObjectsNear(const CRect& rect, std::vector<int>& positions) const;
    // Brings the index FindObjectsNear reads up to date, a build anew shared
    // among threads (CLayerIndex::Prepare): only while every object's
    // bounds may be read on several threads at once.
    void PrepareIndex(int threads, const CLayerIndex::Runner& run) const;
    // Adds up the widths and the heights of the objects' boxes as the
    // index last built them (CLayerIndex::AddBoxSpans).
    void AddIndexSpans(double& width, double& height) const { m_index.AddBoxSpans(width, height); }

    // The child list's storage.
    int GetCount() const override { return static_cast<int>(m_objects.size()); }
    CBaseDo* GetItem(int index) const override;
    void InsertAt(const CBaseDoPtr& object, int index) override;
    void RemoveAt(int index) override;
    void OnRemoved(CBaseDo* pObject) override;
    void OnObjectBoundsInvalid(CBaseDo* pObject) override;
    // Many objects at once: the listed ones taken out in one pass (the
    // others keep their order), and objects put in at the indices they are
    // to have afterwards (sorted by index), as one merge.
    void RemoveObjects(const std::unordered_set<const CBaseDo*>& objects);
    // The same by the objects' indices, ascending.
    void RemoveAtIndexes(const std::vector<int>& indexes);
    void InsertObjects(const std::vector<std::pair<int, CBaseDoPtr>>& placed);
    // The same, taking the objects over from the list.
    void InsertObjects(std::vector<std::pair<int, CBaseDoPtr>>&& placed);

private:
    // Takes out of the pass's objects (positions when listed with their
    // index boxes, else the whole list) those that the ones in front of them
    // hide wholly, leaving the rest listed in positions, each with its record
    // of the settling pass in records (-1: drawn as ever); false, with
    // nothing changed and the stack not settling, where none is left out or
    // kept (small passes, contexts that cannot tell). On true the caller
    // drops what the stack settled once drawn.
    bool FindHidden(QuarnGDI::CRenderContextStack& stack, std::vector<int>& positions, const std::vector<CRect>* pBoxes,
                    std::vector<int>& records) const;

    CString m_strName;
    int m_nFlags;
    CBaseDoVector m_objects;
    CSpread* m_pSpread { nullptr };
    int m_nFrameDuration { 100 };
    int m_nFrameStyle { FrameNormal };
    COLORREF m_colour { kDefaultColour };
    // Fills are shared by reference count: two layers of a file may name the
    // same texture.
    Kernel::CPtr<QuarnGDI::CFill> m_pTexture;
    double m_dTextureScale { 1.0 };
    int m_nTextureOpaque { 0 };
    // Told of every change to m_objects.
    mutable CLayerIndex m_index;
};
