/*
 * Keeps panes docked in strips along the edges of a main window or floating in windows of their
 * own. A Farm owns the fields, frames and sheds but merely points to its panes. Layout runs
 * through DoRecalcLayout, where the fields cut their strips from one rectangle in turn and the
 * frames follow. A drop moves a pane, unhooks the sheds left empty and lays out again; the emptied
 * objects are freed later, in OnIdle. Saving turns the arrangement into LayoutFile records, and
 * loading checks such records before it replaces anything.
 */
#include <QUI/Dock/LimitFarm.h>

#include <QUI/Dock/Field.h>
#include <QUI/Dock/Frame.h>
#include <QUI/Dock/LimitShed.h>
#include <QUI/Dock/Paddock.h>
#include <QUI/Dock/Pane.h>
#include <QUI/Dock/Renderer.h>

#include "LayoutFile.h"

#include <afxframe.h>

#include <algorithm>
#include <map>
#include <set>

namespace QUI::Dock {

namespace {

// Equals the largest extent LayoutFile::Read accepts. One larger value in a saved layout would
// make Read refuse the whole file, hence the clamping on the way out.
constexpr int kSaneExtent = 10000;

// The size comes from the caller because it has a meaning only along a field; SaveToBytes passes 0
// for a floating shed.
LayoutFile::ShedRecord RecordOf(const Shed& shed, int size)
{
    LayoutFile::ShedRecord record;
    record.size = std::clamp(size, 0, kSaneExtent);
    record.best = CSize(std::clamp<int>(shed.GetBestSize().cx, 0, kSaneExtent),
                        std::clamp<int>(shed.GetBestSize().cy, 0, kSaneExtent));
    record.expanded = shed.IsExpanded();
    const auto& panes = shed.GetPanes();
    for (size_t i = 0; i < panes.size(); ++i) {
        record.panes.push_back({ panes[i]->GetKey(), panes[i]->IsVisible(), panes[i]->GetRememberedVisible() });
        if (panes[i] == shed.GetFrontPane())
            record.front = static_cast<int>(i);
    }
    return record;
}

} // namespace

DWORD LayoutCheckSum(const BYTE* data, size_t size) { return LayoutFile::CheckSum(data, size); }

Farm::Farm(CWnd* pFrame, bool allowFloating) : m_pFrame(pFrame), m_allowFloating(allowFloating) {}

Farm::~Farm()
{
    // Saving comes first, since SaveToBytes walks the fields and frames that DestroyAll clears.
    if (!m_saveOnDestroy.IsEmpty())
        Save(m_saveOnDestroy);
    DestroyAll();
    m_sheds.clear();
    // The panes are not deleted here, so their pointers back to this farm must be cleared.
    for (Pane* pPane : m_panes)
        pPane->m_pFarm = nullptr;
}

void Farm::DestroyAll()
{
    m_pCurrentShed = nullptr;
    // Panes leave their sheds first, so that they outlive them; the sheds'
    // objects go at the next idle time (one of them may be answering the
    // message that got here), their windows wait hidden under the frame.
    for (auto& shed : m_sheds) {
        // A copy of the list is walked, because the shed's own list shrinks as its panes leave.
        for (Pane* pPane : std::vector<Pane*>(shed->GetPanes()))
            pPane->Detach();
        if (Paddock* pPaddock = shed->GetPaddock())
            pPaddock->RemoveChild(shed.get());
        shed->m_pFrame = nullptr;
        if (shed->GetSafeHwnd()) {
            shed->ShowWindow(SW_HIDE);
            // Destroying a window destroys its children too, so the sheds move to the main frame
            // before the fields and frames are cleared below.
            if (m_pFrame && m_pFrame->GetSafeHwnd())
                shed->SetParent(m_pFrame);
        }
    }
    for (auto& frame : m_frames)
        frame->SetShed(nullptr);
    m_fields.clear();
    m_frames.clear();
}

void Farm::SetSaveOnDestroy(LPCTSTR path) { m_saveOnDestroy = path ? path : L""; }

Renderer& Farm::GetRenderer()
{
    // Made on first use and kept, so later callers share one renderer.
    if (!m_renderer)
        m_renderer.reset(FactoryCreateRenderer());
    return *m_renderer;
}

Shed* Farm::FactoryCreateShed() { return new Shed(*this); }
// LoadFromBytes recognises these sheds by a dynamic_cast and restores the expanded state to them
// alone.
Shed* LimitFarm::FactoryCreateShed() { return new LimitShed(*this); }
Paddock* Farm::FactoryCreatePaddock(Field* pField) { return new Paddock(pField); }
Renderer* Farm::FactoryCreateRenderer() { return new Renderer; }
Frame* Farm::FactoryCreateFrame() { return new Frame(*this); }
// Null means no menu. An override has to return a fresh menu for each call, since ShowContextMenu
// destroys it after use.
HMENU Farm::GetContextMenu(Shed*) { return nullptr; }

void Farm::InitFields() { DestroyAll(); }

// The order of calls decides the layout: a field added earlier takes its strip first, over the
// full length of its edge, and later ones share what is left. The farm owns the field returned,
// which lives until the next DestroyAll.
Field* Farm::AddFields(unsigned flags)
{
    auto field = std::make_unique<Field>(*this, flags, m_fieldHeight);
    if (m_pFrame && m_pFrame->GetSafeHwnd())
        field->Create(m_pFrame);
    m_fields.push_back(std::move(field));
    return m_fields.back().get();
}

Field* Farm::GetFixedField(int index) const
{
    // The index counts fixed fields alone, as the decrement is reached only after the flag test.
    // With fixed, plain, fixed and index 1, the first makes it 0, the second is passed over and
    // the third is returned.
    for (const auto& field : m_fields)
        if ((field->GetFlags() & FieldFixed) && index-- == 0)
            return field.get();
    return nullptr;
}

// Leaves out frames that have lost their shed and wait in m_frames for OnIdle.
const std::vector<Frame*> Farm::GetFrames() const
{
    std::vector<Frame*> frames;
    for (const auto& frame : m_frames)
        if (frame->GetShed())
            frames.push_back(frame.get());
    return frames;
}

// A pane is listed once, however often it is registered. The farm doesn't take ownership, so a
// pane must be unregistered before it is deleted.
void Farm::RegisterPane(Pane* pPane)
{
    if (!pPane || std::find(m_panes.begin(), m_panes.end(), pPane) != m_panes.end())
        return;
    m_panes.push_back(pPane);
    pPane->m_pFarm = this;
}

void Farm::UnregisterPane(Pane* pPane)
{
    m_panes.erase(std::remove(m_panes.begin(), m_panes.end(), pPane), m_panes.end());
    // The pane may have been registered with another farm since, whose pointer must stay.
    if (pPane && pPane->m_pFarm == this)
        pPane->m_pFarm = nullptr;
}

Pane* Farm::FindPane(const CString& key) const
{
    for (Pane* pPane : m_panes)
        if (pPane->GetKey() == key)
            return pPane;
    return nullptr;
}

// Takes ownership, and may be called again for a shed already held: a second unique_ptr to the
// same object would delete it twice.
void Farm::AdoptShed(Shed* pShed)
{
    if (!pShed)
        return;
    for (const auto& shed : m_sheds)
        if (shed.get() == pShed)
            return;
    m_sheds.emplace_back(pShed);
}

// Unhooks and hides the shed but frees nothing. Without a paddock or frame, and with no panes, it
// meets the test by which OnIdle erases it.
void Farm::DeleteShed(Shed* pShed)
{
    if (m_pCurrentShed == pShed)
        m_pCurrentShed = nullptr;
    if (Paddock* pPaddock = pShed->GetPaddock())
        pPaddock->RemoveChild(pShed);
    if (Frame* pFrame = pShed->GetFrame()) {
        // A frame without a shed is what OnIdle looks for when it erases frames.
        pFrame->SetShed(nullptr);
        pShed->m_pFrame = nullptr;
        // The shed's window must leave the frame's before OnIdle destroys the frame, or it would
        // go with it.
        pShed->SetParent(m_pFrame);
        pFrame->ShowWindow(SW_HIDE);
    }
    if (pShed->GetSafeHwnd())
        pShed->ShowWindow(SW_HIDE);
}

// DeleteShed leaves m_sheds as it is, so the loop's iterators stay valid. Sheds that already have
// neither paddock nor frame are passed over.
void Farm::RemoveEmptySheds()
{
    // Empty sheds leave their paddocks and frames at once; their windows go
    // later, since the one a tab was dragged from is still answering the
    // mouse.
    for (const auto& shed : m_sheds)
        if (shed->GetPanes().empty() && (shed->GetPaddock() || shed->GetFrame()))
            DeleteShed(shed.get());
}

// On return, rect holds what the fields have left for the rest of the window.
void Farm::DoRecalcLayout(CRect& rect)
{
    // Kept before the fields cut it down, so that UpdateLayout can start again from the full area.
    m_lastRect = rect;
    m_haveRect = true;
    for (const auto& field : m_fields)
        field->Layout(rect);
    for (const auto& frame : m_frames)
        if (frame->GetShed())
            frame->Arrange();
}

void Farm::UpdateLayout()
{
    if (!m_haveRect) {
        if (!m_pFrame || !m_pFrame->GetSafeHwnd())
            return;
        m_pFrame->GetClientRect(&m_lastRect);
    }
    // A copy, because the layout shrinks its argument. Given m_lastRect itself, a left field 200
    // deep would cut a width of 1000 to 800, and to 600 on the next call.
    CRect rect = m_lastRect;
    DoRecalcLayout(rect);
}

// For changes that alter the area left over, such as a field's depth: a CFrameWnd then lays out
// its other contents as well. UpdateLayout is enough when things move only within the fields.
void Farm::RelayoutFrame()
{
    if (auto* pFrameWnd = dynamic_cast<CFrameWnd*>(m_pFrame); pFrameWnd && pFrameWnd->GetSafeHwnd())
        pFrameWnd->RecalcLayout();
    else
        UpdateLayout();
}

void Farm::OnIdle()
{
    // Sheds emptied by a drop go now that no message of theirs runs.
    m_sheds.erase(std::remove_if(m_sheds.begin(), m_sheds.end(),
                                 [](const std::unique_ptr<Shed>& shed) {
                                     // A shed that still has panes is kept even without a home,
                                     // and an empty one in a paddock or frame waits until
                                     // RemoveEmptySheds has unhooked it.
                                     return shed->GetPanes().empty() && !shed->GetPaddock() && !shed->GetFrame();
                                 }),
                  m_sheds.end());
    m_frames.erase(std::remove_if(m_frames.begin(), m_frames.end(),
                                  [](const std::unique_ptr<Frame>& frame) { return frame->GetShed() == nullptr; }),
                   m_frames.end());
    // Only a pane actually on screen gets the idle update; collapsed sheds and hidden panes cost
    // nothing.
    for (const auto& shed : m_sheds)
        if ((shed->GetPaddock() || shed->GetFrame()) && shed->IsExpanded())
            if (Pane* pPane = shed->GetShownPane(); pPane && pPane->GetSafeHwnd() && pPane->IsWindowVisible())
                pPane->OnIdleUpdate();
}

Shed* Farm::ShedAt(CPoint screen) const
{
    for (const auto& shed : m_sheds) {
        // Emptied sheds can linger in m_sheds until idle time and must not catch a drop.
        if (!shed->GetSafeHwnd() || !shed->IsWindowVisible() || (!shed->GetPaddock() && !shed->GetFrame()))
            continue;
        CRect rect;
        shed->GetWindowRect(&rect);
        if (rect.PtInRect(screen))
            return shed.get();
    }
    return nullptr;
}

Field* Farm::FieldAt(CPoint screen) const
{
    for (const auto& field : m_fields) {
        // Layout hides a field with no visible pane, so such a field can't be a drop target.
        if (!field->GetSafeHwnd() || !field->IsWindowVisible())
            continue;
        CRect rect;
        field->GetWindowRect(&rect);
        if (rect.PtInRect(screen))
            return field.get();
    }
    return nullptr;
}

// Looks for a shed, then a field, then floats the pane if that is allowed. Sheds come before
// fields because they lie inside them, and a point on a docked shed hits both.
void Farm::DropPane(Pane* pPane, CPoint screen)
{
    if (!pPane)
        return;
    Shed* pFrom = pPane->GetShed();
    if (Shed* pTarget = ShedAt(screen)) {
        CPoint client = screen;
        pTarget->ScreenToClient(&client);
        Pane* pBefore = pTarget->TabAt(client);
        // Dropped on its own tab, the pane stays where it is.
        if (pBefore == pPane)
            return;
        pTarget->AddPane(pPane, pBefore, true);
        m_pCurrentShed = pTarget;
    } else if (Field* pField = FieldAt(screen)) {
        Shed* pShed = FactoryCreateShed();
        pField->GetPaddock().AddChild(pShed, nullptr, GetDropSize(), false);
        pShed->AddPane(pPane, nullptr, true);
        m_pCurrentShed = pShed;
    } else if (m_allowFloating) {
        const CSize size = GetDropSize();
        // Puts the window's corner 20 left of and 10 above the cursor, so the caption lies near
        // the mouse. A drop at (500, 300) with size 200 by 150 gives 480, 290 to 680, 440.
        FloatPane(pPane, CRect(screen.x - 20, screen.y - 10, screen.x - 20 + size.cx, screen.y - 10 + size.cy));
    } else {
        return;
    }
    (void)pFrom;
    // The move may have taken the last pane from its old shed, which must be unhooked before the
    // layout gives it room.
    RemoveEmptySheds();
    RelayoutFrame();
}

// The frame returned belongs to m_frames, and SetShed hands the shed to m_sheds. A shed the pane
// leaves empty is not dealt with here; DropPane does that for its own calls.
Frame* Farm::FloatPane(Pane* pPane, const CRect& screen)
{
    auto frame = std::unique_ptr<Frame>(FactoryCreateFrame());
    // Tried before the pane is touched, so on failure it stays in its old shed.
    if (!frame->Create(m_pFrame, screen))
        return nullptr;
    Shed* pShed = FactoryCreateShed();
    pShed->AddPane(pPane, nullptr, true);
    frame->SetShed(pShed);
    m_pCurrentShed = pShed;
    m_frames.push_back(std::move(frame));
    return m_frames.back().get();
}

void Farm::ShowContextMenu(Shed* pShed, CPoint screen)
{
    // Set before the menu is built, so that GetContextMenu and the commands chosen from it can
    // tell which shed is meant.
    m_pCurrentShed = pShed;
    HMENU hMenu = GetContextMenu(pShed);
    if (!hMenu)
        return;
    HWND hOwner = m_pFrame ? m_pFrame->GetSafeHwnd() : nullptr;
    ::TrackPopupMenu(hMenu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hOwner, nullptr);
    ::DestroyMenu(hMenu);
}

std::vector<BYTE> Farm::SaveToBytes() const
{
    LayoutFile::Layout layout;
    layout.farmFlags = m_ignoreFixedSize ? 1 : 0;
    for (const auto& field : m_fields) {
        LayoutFile::FieldRecord record;
        record.flags = field->GetFlags();
        record.height = std::clamp(field->GetHeight(), 0, kSaneExtent);
        // Empty sheds are left out, because ReadShed refuses a pane count of 0.
        for (Shed* pShed : field->GetPaddock().GetChildren())
            if (!pShed->GetPanes().empty())
                record.sheds.push_back(RecordOf(*pShed, pShed->GetSize()));
        layout.fields.push_back(std::move(record));
    }
    for (const auto& frame : m_frames) {
        Shed* pShed = frame->GetShed();
        // Frames without a shed, or emptied and waiting for idle time, have nothing to restore.
        if (!pShed || pShed->GetPanes().empty() || !frame->GetSafeHwnd())
            continue;
        CRect rect;
        frame->GetWindowRect(&rect);
        // At least 1, as Read refuses a frame with no width or height.
        rect.right = rect.left + std::clamp<int>(rect.Width(), 1, kSaneExtent);
        rect.bottom = rect.top + std::clamp<int>(rect.Height(), 1, kSaneExtent);
        layout.frames.push_back({ rect, RecordOf(*pShed, 0) });
    }
    return LayoutFile::Write(layout);
}

bool Farm::Save(LPCTSTR path) const
{
    if (!path || !*path)
        return false;
    const std::vector<BYTE> bytes = SaveToBytes();
    // A new file beside the old one, which it replaces only when whole.
    const CString part = CString(path) + L".part";
    CFile file;
    if (!file.Open(part, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return false;
    bool written = false;
    try {
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Flush();
        file.Close();
        // Reached only once Close has succeeded, since writing, flushing and closing can each
        // throw.
        written = true;
    } catch (CException* e) {
        e->Delete();
        // Abort closes the file without throwing, and the partial file can then be deleted.
        file.Abort();
    }
    // If writing or replacing fails, the file at path keeps its old contents and the partial one
    // is removed.
    if (!written || !::MoveFileExW(part, path, MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileW(part);
        return false;
    }
    return true;
}

bool Farm::Load(LPCTSTR path)
{
    if (!path || !*path)
        return false;
    std::vector<BYTE> bytes;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        const ULONGLONG length = file.GetLength();
        // Checked before the buffer is sized, so a huge file costs no memory.
        if (length > LayoutFile::kMaxFileSize)
            return false;
        bytes.resize(static_cast<size_t>(length));
        if (!bytes.empty() && file.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size())
            return false;
        file.Close();
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    return LoadFromBytes(bytes.data(), bytes.size());
}

// Works in two stages: everything that can refuse the layout comes before DestroyAll, so a false
// return leaves the present arrangement untouched. Registered panes that the layout doesn't name
// end up in no shed.
bool Farm::LoadFromBytes(const BYTE* data, size_t size)
{
    LayoutFile::Layout layout;
    if (!LayoutFile::Read(data, size, layout))
        return false;
    // Every name must be a registered pane, each at most once.
    std::map<CString, Pane*> byKey;
    for (Pane* pPane : m_panes)
        byKey[pPane->GetKey()] = pPane;
    // Shared by every call of namesOk, so a pane named in a field and again in a floating frame is
    // caught too.
    std::set<CString> seen;
    auto namesOk = [&](const LayoutFile::ShedRecord& shed) {
        for (const auto& pane : shed.panes)
            if (!byKey.count(pane.key) || !seen.insert(pane.key).second)
                return false;
        return true;
    };
    for (const auto& field : layout.fields)
        for (const auto& shed : field.sheds)
            if (!namesOk(shed))
                return false;
    for (const auto& frame : layout.frames)
        if (!namesOk(frame.shed))
            return false;

    DestroyAll();
    m_ignoreFixedSize = (layout.farmFlags & 1) != 0;
    // Relies on the check above: each key is in byKey, so the lookup finds a pane and never
    // inserts a null one.
    auto fill = [&](Shed* pShed, const LayoutFile::ShedRecord& record) {
        pShed->SetBestSize(record.best);
        if (auto* pLimit = dynamic_cast<LimitShed*>(pShed))
            pLimit->SetExpanded(record.expanded);
        for (size_t i = 0; i < record.panes.size(); ++i) {
            Pane* pPane = byKey[record.panes[i].key];
            // With front at -1 no index matches, and no pane is asked to come to the front.
            pShed->AddPane(pPane, nullptr, static_cast<int>(i) == record.front);
            // The two states can differ, so both are set. The visible one goes last and is what
            // the pane ends up with.
            pPane->SetVisible(record.panes[i].remembered, true, false);
            pPane->SetVisible(record.panes[i].visible, false, false);
        }
    };
    for (const auto& fieldRecord : layout.fields) {
        Field* pField = AddFields(fieldRecord.flags);
        // No relayout yet, as the sheds are still to come.
        pField->SetHeight(fieldRecord.height, false);
        for (const auto& shedRecord : fieldRecord.sheds) {
            Shed* pShed = FactoryCreateShed();
            // The saved size runs along the field and the height across it. A height of 250 and a
            // size of 400 give 250 by 400 in a vertical field and 400 by 250 in a horizontal one.
            const CSize size = pField->IsVertical() ? CSize(fieldRecord.height, shedRecord.size)
                                                    : CSize(shedRecord.size, fieldRecord.height);
            pField->GetPaddock().AddChild(pShed, nullptr, size, false);
            fill(pShed, shedRecord);
        }
    }
    for (const auto& frameRecord : layout.frames) {
        auto frame = std::unique_ptr<Frame>(FactoryCreateFrame());
        // A frame that can't be created is skipped, and its panes stay without a shed; the load
        // still succeeds.
        if (!frame->Create(m_pFrame, frameRecord.rect))
            continue;
        Shed* pShed = FactoryCreateShed();
        // Filled before SetShed, whose Arrange hides a frame that has no visible pane.
        fill(pShed, frameRecord.shed);
        frame->SetShed(pShed);
        m_frames.push_back(std::move(frame));
    }
    return true;
}

} // namespace QUI::Dock
