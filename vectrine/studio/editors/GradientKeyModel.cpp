/*
 * Edits a list of colour keys that stays the caller's, with one index marking the selected key. An
 * edit that moves the selection or a key first sends a notification while the old state can still
 * be read, then changes the list, then sends what has changed. As keys are placed by position, an
 * index may go stale after an edit, so Reselect looks the key up again by position and colour.
 * Init has to come before AddReceiver, because it empties the receiver list.
 */
#include "studio/editors/GradientKeyModel.h"

#include "studio/editors/GradientNotificationReceiver.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/ColourIntPairs.h>
#include <QuarnGDI/fills/GradientFill.h>

#include <algorithm>
#include <memory>

using Code = GradientNotificationReceiver;

void GradientKeyModel::Init(QuarnGDI::ColourIntPairs* pKeys)
{
    // Only the pointer is kept, so the list must outlive its use here. The selection is 0 even for
    // an empty list; GetSelectedColourKey turns that case into null.
    m_pKeys = pKeys;
    m_selected = 0;
    m_receivers.clear();
}

// Receivers are held as plain pointers and are dropped only by Init, so each must stay alive as
// long as notifications can be sent.
void GradientKeyModel::AddReceiver(GradientNotificationReceiver* pReceiver) { m_receivers.push_back(pReceiver); }

int GradientKeyModel::GetKeyCount() const { return m_pKeys != nullptr ? static_cast<int>(m_pKeys->GetSize()) : 0; }

// Neither the list nor the index is checked: callers need a list and an index from 0 to
// GetKeyCount() - 1.
const QuarnGDI::CColourIntPair& GradientKeyModel::GetKey(int index) const { return (*m_pKeys)[index]; }

int GradientKeyModel::GetSelectedSegment() const
{
    // With keys 0 to 3, selecting key 3 gives segment 2, as no segment starts at the last key. A
    // single key gives 0, so its own profile can still be read.
    const int last = GetKeyCount() - 1;
    return m_selected == last && last > 0 ? last - 1 : m_selected;
}

const QuarnGDI::CColourIntPair* GradientKeyModel::GetSelectedColourKey() const
{
    if (m_selected < 0 || m_selected >= GetKeyCount())
        return nullptr;
    return &(*m_pKeys)[m_selected];
}

double GradientKeyModel::GetKeyPosition(int index) const { return GetKey(index).GetPosition() * 0.0001; }

bool GradientKeyModel::CanEditSelected() const
{
    const int n = GetKeyCount();
    if (m_selected < 0 || m_selected >= n)
        return false;
    // A key between the first and the last can go freely, as both ends stay held. With positions
    // 0, 0, 5000 and 10000, key 0 may go too, because key 1 also stands at 0, but key 3 may not.
    if (m_selected > 0 && m_selected < n - 1)
        return true;
    // An end key may go only while another key holds that end.
    if (m_selected == 0)
        return n > 1 && GetKey(1).GetPosition() == 0;
    return n > 1 && GetKey(n - 2).GetPosition() == 10000;
}

SegmentProfile GradientKeyModel::GetSegmentProfile() const
{
    SegmentProfile profile;
    if (GetKeyCount() == 0)
        return profile;
    const QuarnGDI::CColourIntPair& key = GetKey(GetSelectedSegment());
    key.GetBezier(profile.p1, profile.p2);
    profile.straight = key.IsStraight();
    profile.knots = key.GetKnots();
    if (!profile.knots.empty())
        return profile;
    // An ease curve is shown by points along it; a straight segment by its ends.
    const int points = profile.straight ? 2 : 5;
    // An ease curve is sampled at x = 0, 0.25, 0.5, 0.75 and 1, a straight segment at 0 and 1
    // only. The cast to double keeps the division from being a whole-number one.
    for (int i = 0; i < points; ++i) {
        const double x = double(i) / (points - 1);
        profile.knots.emplace_back(x, profile.straight ? x : key.Ease(x));
    }
    return profile;
}

bool GradientKeyModel::IsSegmentStraight() const { return GetKeyCount() == 0 || GetKey(GetSelectedSegment()).IsStraight(); }

// The caller owns the returned colour and has to delete it; the callers here put it in a
// unique_ptr. There must be a key list.
QuarnGDI::CColour* GradientKeyModel::ColourAt(int position) const { return m_pKeys->MakeColourForValue(position); }

Kernel::CPtr<QuarnGDI::CGradientFill> GradientKeyModel::GetRGBGradientFill() const
{
    if (m_pKeys == nullptr)
        return Kernel::CPtr<QuarnGDI::CGradientFill>(new QuarnGDI::CGradientFill());
    return Kernel::CPtr<QuarnGDI::CGradientFill>(new QuarnGDI::CGradientFill(*m_pKeys));
}

void GradientKeyModel::Notify(int code, int sender)
{
    // A receiver must not call AddReceiver or Init from its handler, since changing the vector
    // would break this loop.
    for (GradientNotificationReceiver* pReceiver : m_receivers)
        pReceiver->OnGradientNotification(code, sender);
}

void GradientKeyModel::Reselect(int position, const QuarnGDI::CColour& colour)
{
    // A negative result means no such key, and the selection is then left as it was.
    const INT_PTR found = m_pKeys->Find(position, colour);
    if (found >= 0)
        m_selected = static_cast<int>(found);
}

void GradientKeyModel::AddKey(int sender, const QuarnGDI::CColour& colour, int position)
{
    Notify(Code::SelectionChanging, sender);
    const QuarnGDI::CColourIntPair key(colour, position);
    m_pKeys->Add(key);
    Reselect(key.GetPosition(), colour);
    Notify(Code::SelectionChanged, sender);
    Notify(Code::GradientChanged, sender);
}

void GradientKeyModel::AddKeyAt(int sender, int position)
{
    // The colour is taken within 0..10000 even if the position lies outside, and AddKey gets it by
    // reference, so it has to live until that call returns.
    const std::unique_ptr<QuarnGDI::CColour> colour(ColourAt(std::clamp(position, 0, 10000)));
    AddKey(sender, *colour, position);
}

void GradientKeyModel::SelectKey(int sender, int index)
{
    Notify(Code::SelectionChanging, sender);
    // The inner max keeps the upper bound at 0 when there are no keys; std::clamp needs bounds in
    // order, and a count of 0 would otherwise give -1.
    m_selected = std::clamp(index, 0, std::max(GetKeyCount() - 1, 0));
    Notify(Code::SelectionChanged, sender);
}

void GradientKeyModel::MoveSelectedKey(int sender, int position)
{
    if (GetSelectedColourKey() == nullptr)
        return;
    // The key goes out and back in at its new place, after any key already
    // there, so that keys of one position stay in the order they came.
    QuarnGDI::CColourIntPair key = GetKey(m_selected);
    // Sent before the key leaves the list, so that receivers can still find its old place, for
    // instance to repaint it.
    Notify(Code::KeyMoving, sender);
    key.SetPosition(std::clamp(position, 0, 10000));
    m_pKeys->RemoveAt(m_selected);
    m_pKeys->Add(key);
    Reselect(key.GetPosition(), *key.GetColour());
    Notify(Code::KeyMoved, sender);
    Notify(Code::GradientChanged, sender);
}

void GradientKeyModel::DeleteSelectedKey(int sender)
{
    if (GetSelectedColourKey() == nullptr)
        return;
    const int deleted = m_selected;
    Notify(Code::SelectionChanging, sender);
    // The selection steps back before the removal, so it is a valid index again when
    // SelectionChanged goes out. Deleting key 3 of keys 0 to 3 selects key 2; deleting key 0 keeps
    // index 0, now the following key.
    m_selected = std::max(m_selected - 1, 0);
    m_pKeys->RemoveAt(deleted);
    Notify(Code::SelectionChanged, sender);
    Notify(Code::GradientChanged, sender);
}

void GradientKeyModel::SetSegmentProfile(int sender, const SegmentProfile& profile)
{
    if (GetKeyCount() == 0)
        return;
    QuarnGDI::CColourIntPair& key = (*m_pKeys)[GetSelectedSegment()];
    // The straight flag wins over knots, and knots win over p1 and p2. Fewer than two knots cannot
    // span a segment, so the ease points are used then.
    if (profile.straight)
        key.SetStraight();
    else if (profile.knots.size() >= 2)
        key.SetKnots(profile.knots);
    else
        key.SetBezier(profile.p1, profile.p2);
    Notify(Code::GradientChanged, sender);
    Notify(Code::ProfileChanged, sender);
}

void GradientKeyModel::SetSegmentStraight(int sender, bool straight)
{
    SegmentProfile profile = GetSegmentProfile();
    profile.straight = straight;
    SetSegmentProfile(sender, profile);
}

void GradientKeyModel::SetSelectedColour(int sender, const QuarnGDI::CColour& colour)
{
    if (GetSelectedColourKey() == nullptr)
        return;
    QuarnGDI::CColourIntPair& key = (*m_pKeys)[m_selected];
    key.SetColour(&colour);
    // Keys of one position keep their order; find the edited one again.
    Reselect(key.GetPosition(), colour);
    Notify(Code::ColourChanged, sender);
    Notify(Code::GradientChanged, sender);
}

void GradientKeyModel::SetSelectedTint(int sender, int tint)
{
    const QuarnGDI::CColourIntPair* pKey = GetSelectedColourKey();
    if (pKey == nullptr || pKey->GetColour() == nullptr)
        return;
    // The tint is set on a clone so that the key changes only through SetSelectedColour, which
    // also finds it again and notifies. A tint of 150 becomes 100.
    std::unique_ptr<QuarnGDI::CColour> colour(pKey->GetColour()->Clone());
    colour->SetTint(std::clamp(tint, -100, 100));
    SetSelectedColour(sender, *colour);
}
