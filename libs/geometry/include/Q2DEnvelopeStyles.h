// Q2DEnvelopeStyles: the list of envelope shapes the program offers as
// presets, 24 of them, indexed from 0. Entry 1 is the user's own envelope:
// the program replaces it with the last envelope the user shaped, and
// Reinit puts the built-in shape back. Every shape is designed on a square
// box; an envelope given a box of its own scales the shape to fit it.
#pragma once

#include "Q2DEnvelope.h"

#include <Kernel/Ptr.h>

#include <vector>

class Q2DEnvelopeStyles {
public:
    enum { StyleCount = 24, UserDefined = 1 };
    // The square the built-in shapes are designed on.
    static const CRect &DesignBox();

    Q2DEnvelopeStyles();

    int GetSize() const { return static_cast<int>(m_styles.size()); }
    // Null outside the list.
    const Q2DEnvelope *GetAt(int index) const;
    // The list keeps a reference; nothing happens outside the list or for null.
    void SetAt(int index, Q2DEnvelope *pEnvelope);
    // Every entry back to its built-in shape.
    void Reinit();

    // The built-in shape of an entry (null outside the list).
    static Kernel::CPtr<Q2DEnvelope> MakeBuiltIn(int index);

private:
    std::vector<Kernel::CPtr<Q2DEnvelope>> m_styles;
};

// The process's list, made on first use.
Q2DEnvelopeStyles &Q2DGetDefaultEnvelopeStyles();
