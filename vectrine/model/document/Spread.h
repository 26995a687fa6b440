// One sheet of the document: its pages, the stack of layers (frames in an
// animation) with the current layer, two sets of guides, the page hints and
// the web layer.
#pragma once

#include "model/document/Guides.h"
#include "model/document/Layer.h"
#include "model/document/Page.h"
#include "model/document/PageHints.h"
#include "model/web/WebLayer.h"

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>

#include <vnimaging.h>

#include <afx.h>

#include <vector>

class CVectrineDoc;

class CSpread : public CObject, public Kernel::CRefCount
{
    DECLARE_SERIAL(CSpread)
public:
    // Rollover states of web layers.
    enum RolloverState { RolloverNormal = 1, RolloverOver = 2, RolloverDown = 4, RolloverDownOver = 8 };
    // Draw-flag bits of the older library's flag word used here.
    enum : DWORD { DrawFlagAllLayers = 0x04, DrawFlagBackdrop = 0x10, DrawFlagPageHints = 0x40, DrawFlagLayers = 0x80 };

    // A first layer named by the string.
    explicit CSpread(UINT layerNameId = 805);
    ~CSpread() override;

    // Pages.
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPage* GetPage(int index) const { return m_pages[index].Get(); }
    CRect GetBounds() const;
    CRect GetPageRect(int index) const { return m_pages[index]->GetRect(); }
    void SetFirstPageRect(const CRect& rect);
    void InsertPage(int index, CPage* pPage);
    void AddPage(CPage* pPage) { InsertPage(GetPageCount(), pPage); }
    void RemovePage(int index);
    void InsertBlankPages(int index, int count);
    // Which page owns a point: the page whose centre lies nearest, the
    // earlier page on a tie; a page with an empty rectangle owns nothing.
    bool IsNearestPage(int pageIndex, const CPoint& point) const;
    // By the centre of the object's outline bounds.
    bool IsObjectOnPage(int pageIndex, const CBaseDo* pObject) const;
    bool IsHintOnPage(int pageIndex, const CPageHint* pHint) const;
    // Refits the backdrops of the "Paper" layer from the old rectangle of a
    // page's area to the new one: backdrop groups take the mapping, watermark
    // groups keep their proportions centred in the new rectangle.
    void AdaptPaperLayer(const CRect& newRect, const CRect& oldRect);

    // Layers.
    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
    CLayer* GetLayer(int index) const { return m_layers[index].Get(); }
    CLayer* GetCurrentLayer() const { return m_pCurrentLayer; }
    int GetCurrentLayerIndex() const { return IndexOfLayer(m_pCurrentLayer); }
    int IndexOfLayer(const CLayer* pLayer) const;
    void SetCurrentLayer(int index);
    void AddLayer(CLayer* pLayer);
    void InsertLayer(int index, CLayer* pLayer);
    void DeleteLayer(int index);
    void DeleteLayer(CLayer* pLayer);
    CLayer* FindLayerByName(const CString& name) const;
    bool LayerNameExists(const CString& name) const;
    CString MakeUniqueLayerName(UINT formatId) const;
    static bool IsLayerAbove(const CSpread& spread, const CLayer* pLayer, const CLayer* pOther);
    bool IsLayerAbove(const CLayer* pLayer, const CLayer* pOther) const { return IsLayerAbove(*this, pLayer, pOther); }
    int GetFrameCount() const;
    int GetLayerIndexOfFrame(int frame) const;
    CWebLayer* GetWebLayer() const { return m_pWebLayer.Get(); }

    // Rollover layers.
    static CString GetRolloverName(int state);
    int FindRolloverLayer(int state) const;
    CLayer* GetRolloverLayer(int state) const;
    int CheckRolloverStates(int& states, bool& downAllowed) const;
    int AddRolloverLayer(int state);

    CVectrineDoc* GetDocument() const { return m_pDocument; }
    void SetDocument(CVectrineDoc* pDocument);
    // Whether the spread belongs to an animation; a spread outside a document
    // can be told so (tests, thumbnails of loose spreads).
    bool IsAnimation() const;
    void SetAnimation(bool on) { m_bAnimation = on; }

    // Objects.
    void AddObject(CBaseDo* pObject, CLayer* pLayer);
    void AddObject(CBaseDo* pObject) { AddObject(pObject, m_pCurrentLayer); }
    void RemoveObject(CBaseDo* pObject);
    void ReplaceObject(CBaseDo* pOld, CBaseDo* pNew);
    CLayer* FindLayerOfObject(const CBaseDo* pObject, int& index) const;
    int FindLayerIndexOfObject(const CBaseDo* pObject, int& index) const;
    // The layer holding the object directly, found through its parent without
    // a search: one of the layers or the web layer, else null (an object in a
    // group or on another spread).
    CLayer* GetLayerOfObject(const CBaseDo* pObject) const;
    // Its index among the layers; -1 for the web layer's and for none.
    int GetLayerIndexOfObject(const CBaseDo* pObject) const;
    // Where each object sits, in one pass over the layers holding them: the
    // layer (null for none), its index among the layers (-1 for the web
    // layer) and the object's index there. An object listed twice has its
    // place at its first listing only.
    struct Place {
        CLayer* pLayer { nullptr };
        int layer { -1 };
        int index { -1 };
    };
    std::vector<Place> FindPlacesOfObjects(const CBaseDoVector& objects) const;
    // Takes the objects out of their layers, one pass over each layer
    // holding any; objects in no layer of the spread stay where they are.
    void RemoveObjects(const CBaseDoVector& objects);
    // Takes out the objects at the places (as FindPlacesOfObjects gives
    // them, in any order; those without a layer are passed over), one pass
    // over each layer named.
    void RemoveAtPlaces(const std::vector<Place>& places);
    int GetObjectCount() const;
    CRect GetContentBounds() const;

    // Guides and hints.
    CGuides& GetHorizontalGuides() { return *m_pHorizontalGuides; }
    CGuides& GetVerticalGuides() { return *m_pVerticalGuides; }
    CPageHints& GetPageHints() { return *m_pPageHints; }

    // Drawing.
    void UpdateFrameVisibility();
    void DrawBackdrop(QuarnGDI::CRenderContextStack& stack, DWORD drawFlags);
    // The layers (when the flags ask), then what lies over them: pages'
    // margins and guides, page hints and the spread's guides.
    void Render(QuarnGDI::CRenderContextStack& stack, DWORD drawFlags);
    void RenderLayers(QuarnGDI::CRenderContextStack& stack, DWORD drawFlags);
    // Adds up the widths and the heights of the boxes of the objects on the
    // layers RenderLayers draws (all of them when every layer shows, else
    // the current one): the shape of what it draws, on the whole. With
    // prepare, their indexes are brought up to date first, on this thread,
    // as drawing them would.
    void AddDrawnBoxSpans(bool prepare, double& width, double& height) const;
    // Whether RenderLayers draws every layer with the flags, or the current
    // one alone.
    bool DrawsAllLayers(DWORD drawFlags) const;
    void RenderOverlays(QuarnGDI::CRenderContextStack& stack, DWORD drawFlags);
    // Size in pixels at the resolution and area (content within the pages).
    void ComputeBitmapSize(CSize& size, CRect& area, int dpi, const CRect* pMaxRect) const;
    // Every frame into a new bitmap list, or null.
    HIMGBITMAPLIST RenderThumbnail(const CRect* pMaxRect, int dpi, bool optimise, bool whiteBackground);

    void Serialize(CArchive& ar) override;

private:
    // The last parent looked up in a pass over many objects, and its layer.
    struct LayerLookup {
        const CDoContainer* pParent { nullptr };
        CLayer* pLayer { nullptr };
    };
    CLayer* GetLayerOfObject(const CBaseDo* pObject, LayerLookup& lookup) const;
    void AttachLayer(CLayer* pLayer) { pLayer->SetSpread(this); }
    // FindPlacesOfObjects for objects listed in stacking order, given the
    // layer of each (null for none) and the layers in the order first met;
    // false for objects in any other order.
    bool FindPlacesInOrder(const CBaseDoVector& objects, const std::vector<CLayer*>& owners,
                           const std::vector<CLayer*>& layers, std::vector<Place>& places) const;
    void ApplyRolloverVisibility();
    void NotifyCurrentLayer();

    std::vector<Kernel::CPtr<CPage>> m_pages;
    std::vector<Kernel::CPtr<CLayer>> m_layers;
    CLayer* m_pCurrentLayer { nullptr };
    CGuides* m_pHorizontalGuides;
    CGuides* m_pVerticalGuides;
    CPageHints* m_pPageHints;
    CVectrineDoc* m_pDocument { nullptr };
    Kernel::CPtr<CWebLayer> m_pWebLayer;
    bool m_bAnimation { false };
};

// The spread whose layer holds the object, through its containers; null for
// an object that is not placed.
CSpread* GetSpreadOfObject(const CBaseDo* pObject);
