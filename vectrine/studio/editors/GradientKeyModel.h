// GradientKeyModel: the keys of a gradient-like fill or transparency being
// edited, one of them selected, and every edit of them. Each edit tells the
// receivers, in the order they were added, with the id of the control the
// user made it through (0: the program).
//
// Segment i runs from key i to key i + 1 and is shaped by key i's profile;
// with the last key selected, the selected segment is the one ending there.
#pragma once

#include <QuarnGDI/QuarnGDIForward.h>

#include <Q2DDblPoint.h>
#include <Kernel/Ptr.h>

#include <vector>

class GradientNotificationReceiver;

// The shape of a segment: the smooth curve through the knots, or, without
// knots, the ease curve from (0, 0) through p1 and p2 to (1, 1); a straight
// segment is linear whatever the points. Read from a key, knots are always
// given: a key's own, else points of its ease curve (the diagonal's ends
// for a straight segment).
struct SegmentProfile
{
    Q2DDblPoint p1 { 0.25, 0.25 };
    Q2DDblPoint p2 { 0.75, 0.75 };
    std::vector<Q2DDblPoint> knots;
    bool straight { false };
};

class GradientKeyModel
{
public:
    // The keys stay the caller's; the first key is selected.
    void Init(QuarnGDI::ColourIntPairs* pKeys);
    void AddReceiver(GradientNotificationReceiver* pReceiver);

    int GetKeyCount() const;
    int GetSegmentCount() const { return GetKeyCount() - 1; }
    const QuarnGDI::CColourIntPair& GetKey(int index) const;
    int GetSelected() const { return m_selected; }
    int GetSelectedSegment() const;
    // The selected key; null without keys.
    const QuarnGDI::CColourIntPair* GetSelectedColourKey() const;
    // Key i's position as a fraction, 0..1.
    double GetKeyPosition(int index) const;

    // Whether the selected key may be moved, deleted or dragged off: never
    // the only key at either end of the gradient.
    bool CanEditSelected() const;
    SegmentProfile GetSegmentProfile() const;
    bool IsSegmentStraight() const;
    // A new colour: the gradient's at the position (0..10000).
    QuarnGDI::CColour* ColourAt(int position) const;
    // The keys as the painters draw them.
    Kernel::CPtr<QuarnGDI::CGradientFill> GetRGBGradientFill() const;

    void AddKey(int sender, const QuarnGDI::CColour& colour, int position);
    // A key of the gradient's own colour at that place.
    void AddKeyAt(int sender, int position);
    void SelectKey(int sender, int index);
    // The position is kept within 0..10000.
    void MoveSelectedKey(int sender, int position);
    void DeleteSelectedKey(int sender);
    void SetSegmentProfile(int sender, const SegmentProfile& profile);
    void SetSegmentStraight(int sender, bool straight);
    // The selected key takes a copy of the colour.
    void SetSelectedColour(int sender, const QuarnGDI::CColour& colour);
    // The selected key's colour with the tint (-100..100).
    void SetSelectedTint(int sender, int tint);
    void Notify(int code, int sender);

private:
    void Reselect(int position, const QuarnGDI::CColour& colour);

    QuarnGDI::ColourIntPairs* m_pKeys { nullptr };
    int m_selected { 0 };
    std::vector<GradientNotificationReceiver*> m_receivers;
};
