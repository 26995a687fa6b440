// CTabPaletteManager: the tabbed tool palettes of one frame window: a docked
// palette when the frame has one, the palettes floating in their own small
// frames, and the command targets that serve them. Managers live in one
// process-wide list and are found by id; the program makes manager 0 for
// its main window and no palette of its own, but the frame and in-place
// editing consult its hidden and busy states.
#pragma once

#include "studio/palettes/GenericPtrArray.h"

#include <afxwin.h>

class CBaseCommandTarget;
class CTabPaletteWindow;
class CTabWindow;

class CTabPaletteManager
{
public:
    virtual ~CTabPaletteManager();
    CTabPaletteManager(const CTabPaletteManager&) = delete;
    CTabPaletteManager& operator=(const CTabPaletteManager&) = delete;

    static void CreateManagerList();
    // A new manager in the list; follow: floating palettes hide and show
    // with the application's activation (kept for the process).
    static CTabPaletteManager* Create(int id, bool hasDockedPalette, bool follow);
    // The first manager with the id; null when none or no list.
    static CTabPaletteManager* Find(int id);
    // Deletes every manager (their palettes and targets), last first, and
    // the list.
    static void DestroyAll();
    static bool FollowsActivation() { return s_followActivation; }
    // 1, 2, 3 ... for the palettes' titles.
    static int NextPaletteNumber() { return s_nextPaletteNumber++; }

    int GetId() const { return m_id; }
    bool HasDockedPalette() const { return m_hasDockedPalette; }
    // While set, the frame shows no toolbar context menu.
    bool GetFlagA() const { return m_busy; }
    bool ArePalettesHidden() const { return m_hidden; }
    bool RemembersPositions() const { return m_rememberPositions; }

    void HideAll();
    // The docked palette when it has tabs, and each floating palette with a tab.
    void ShowAll();
    // The docked palette (owned; a CDockedPalette), null in the program.
    void SetDockedPalette(CWnd* pPalette);
    CWnd* GetDockedPalette() const { return m_pDocked; }
    // The frame moved or changed size: the docked palette fits it again.
    void OnFrameMoved();
    // The palette whose tab strip lies under a screen point, or null.
    CTabPaletteWindow* FindPaletteWindowAt(CPoint screen) const;
    // A page dragged out of its palette: a floating palette of its own at
    // the drop point, nudged back toward the screen near its edges.
    CWnd* FloatTab(CTabWindow* pTab, CPoint screen, CFrameWnd* pOwner);
    // Floating palettes (owned) and their lookup.
    void AddFloatingPalette(CWnd* pPalette);
    CWnd* GetFloatingPalette(INT_PTR index) const { return m_floating[index]; }
    void RemoveFloatingPalette(CWnd* pPalette);
    INT_PTR GetFloatingCount() const { return m_floating.GetSize(); }
    void AddCommandTarget(CBaseCommandTarget* pTarget) { m_targets.Add(pTarget); }

    // The screen size stored for the manager ("OldResWidth<id>",
    // "OldResHeight<id>" under "Tab"), 0 where missing.
    CSize GetOldScreenSize() const;

private:
    CTabPaletteManager(int id, bool hasDockedPalette);

    int m_id;
    bool m_hasDockedPalette;
    CWnd* m_pDocked { nullptr };
    bool m_dockedDetached { false };
    GenericPtrArray<CWnd> m_floating;
    GenericPtrArray<CBaseCommandTarget> m_targets;
    bool m_rememberPositions { true };
    bool m_busy { false };
    bool m_hidden { false };

    static GenericPtrArray<CTabPaletteManager>* s_pList;
    static bool s_followActivation;
    static int s_nextPaletteNumber;
};
