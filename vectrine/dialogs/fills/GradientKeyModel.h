// GradientKeyModel: the keys of a gradient-like fill or transparency being
// edited, one of them selected, and the edits of the selected key. Every
// edit tells the receivers, in the order they were added.
#pragma once

#include <QuarnGDI/QuarnGDIForward.h>

#include <vector>

class GradientNotificationReceiver;

class GradientKeyModel
{
public:
    // The keys stay the caller's; nothing is selected but the first key.
    void Init(QuarnGDI::ColourIntPairs* pKeys);
    void AddReceiver(GradientNotificationReceiver* pReceiver);

    int GetKeyCount() const;
    int GetSelected() const { return m_selected; }
    // The selected key; null without keys.
    const QuarnGDI::CColourIntPair* GetSelectedColourKey() const;

    void SelectKey(int sender, int index);
    // The selected key takes a copy of the colour.
    void SetSelectedColour(int sender, const QuarnGDI::CColour& colour);
    // The selected key's colour with the tint (-100..100).
    void SetSelectedTint(int sender, int tint);
    void Notify(int code, int sender);

private:
    QuarnGDI::ColourIntPairs* m_pKeys { nullptr };
    int m_selected { 0 };
    std::vector<GradientNotificationReceiver*> m_receivers;
};
