// The dock farm of a frame window: its fields along the frame's edges, the
// sheds in them and in floating frames, and the panes registered with it.
// It takes its room from the frame's client area before anything else,
// moves tabs where they are dropped, and keeps its arrangement in layout
// files (the format is in libs/README.md). A layout file is outside input:
// every count, size and name is checked, and a damaged, cut or newer file
// is refused as a whole, leaving the panes detached for another layout.
#pragma once

#include <QUI/Dock/DockForward.h>

#include <afxwin.h>

#include <memory>
#include <vector>

namespace QUI::Dock {

// The check sum a layout file carries at offset 16: CRC-32 of the bytes
// after it.
DWORD LayoutCheckSum(const BYTE* data, size_t size);

class Farm
{
public:
    // allowFloating: tabs dropped outside the fields float in frames of
    // their own (otherwise such a drop is ignored).
    Farm(CWnd* pFrame, bool allowFloating);
    virtual ~Farm();
    Farm(const Farm&) = delete;
    Farm& operator=(const Farm&) = delete;

    CWnd* GetFrameWnd() const { return m_pFrame; }
    // The frame's window, for a farm made before its window existed.
    void SetFrameWnd(CWnd* pFrame) { m_pFrame = pFrame; }

    // Fields: the height new fields get; removing every field and shed (the
    // panes stay registered, detached); a new field with its flags; the
    // index-th fixed field, in the order they were added.
    void SetFieldHeight(int height) { m_fieldHeight = height; }
    int GetFieldHeight() const { return m_fieldHeight; }
    void InitFields();
    Field* AddFields(unsigned flags);
    Field* GetFixedField(int index) const;
    const std::vector<std::unique_ptr<Field>>& GetFields() const { return m_fields; }
    const std::vector<Frame*> GetFrames() const;

    void RegisterPane(Pane* pPane);
    void UnregisterPane(Pane* pPane);
    const std::vector<Pane*>& GetPanes() const { return m_panes; }
    Pane* FindPane(const CString& key) const;

    // Takes the fields' room from rect (the frame's client area, or what is
    // left of it) and places them; UpdateLayout repeats the last one.
    void DoRecalcLayout(CRect& rect);
    void UpdateLayout();
    // After a change made here (a drop, a splitter, a shed collapsed): the
    // frame lays itself out again when it is a frame window.
    void RelayoutFrame();
    void OnIdle();
    // Sheds keep the sizes they were given rather than their panes' best
    // sizes.
    void SetIgnoreFixedSize(bool ignore) { m_ignoreFixedSize = ignore; }
    bool GetIgnoreFixedSize() const { return m_ignoreFixedSize; }
    // Not used by the program, which saves its layout itself: when set, the
    // farm saves to that path when destroyed.
    void SetSaveOnDestroy(LPCTSTR path);

    // The shed the user last worked with (the one a context menu was opened
    // on while its commands run); null when none.
    Shed* GetCurrentShed() const { return m_pCurrentShed; }
    void SetCurrentShed(Shed* pShed) { m_pCurrentShed = pShed; }

    // Layout files: false when the file cannot be written or read, or is
    // refused; a save goes to a new file that replaces the old one only when
    // complete; a load reads the file and never writes it.
    bool Save(LPCTSTR path) const;
    bool Load(LPCTSTR path);
    std::vector<BYTE> SaveToBytes() const;
    bool LoadFromBytes(const BYTE* data, size_t size);

    // Moves the pane to where the screen point lies: a shed's tabs or body,
    // a field's free room (a new shed), elsewhere a floating frame.
    void DropPane(Pane* pPane, CPoint screen);
    // The shed whose window lies under the screen point.
    Shed* ShedAt(CPoint screen) const;
    Field* FieldAt(CPoint screen) const;
    // The context menu of the shed, shown at the screen point for the frame.
    void ShowContextMenu(Shed* pShed, CPoint screen);

    Renderer& GetRenderer();
    // Sheds: adopting one made by FactoryCreateShed, and dropping an empty one.
    void AdoptShed(Shed* pShed);
    void RemoveEmptySheds();
    Frame* FloatPane(Pane* pPane, const CRect& screen);

    virtual CSize GetDropSize() const { return { m_fieldHeight, 150 }; }
    virtual Shed* FactoryCreateShed();
    virtual Paddock* FactoryCreatePaddock(Field* pField);
    virtual Paddock* FactoryCreatePaddock() { return FactoryCreatePaddock(nullptr); }
    virtual Renderer* FactoryCreateRenderer();
    virtual Frame* FactoryCreateFrame();
    virtual UINT GetHelpID() const { return 0; }
    // The menu for a right click on the shed; null for none. The farm
    // destroys it after showing it.
    virtual HMENU GetContextMenu(Shed* pShed);

private:
    void DeleteShed(Shed* pShed);
    void DestroyAll();

    CWnd* m_pFrame;
    bool m_allowFloating;
    bool m_ignoreFixedSize { false };
    int m_fieldHeight { 250 };
    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<std::unique_ptr<Shed>> m_sheds;
    std::vector<std::unique_ptr<Frame>> m_frames;
    std::vector<Pane*> m_panes;
    std::unique_ptr<Renderer> m_renderer;
    Shed* m_pCurrentShed { nullptr };
    CRect m_lastRect { 0, 0, 0, 0 };
    bool m_haveRect { false };
    CString m_saveOnDestroy;

    friend class Frame;
};

} // namespace QUI::Dock
