// CTextFrameSettings: how a text frame places its story: scaling with the
// frame, the layout's wrapping, artistic and vertical alignment, the margins
// between a wrap outline and the text, and the measure of artistic text.
#pragma once

#include <afx.h>
#include <atltypes.h>

class CTextFrameSettings
{
public:
    // The value of an alignment that differs among merged objects.
    enum { Mixed = 5 };
    enum Wrapping { WrapFrame = 0, WrapArtistic = 1, WrapMeasure = 2 };

    // Defaults of artistic text, or of text inside a frame.
    explicit CTextFrameSettings(bool artistic = true);

    bool IsFrameText() const { return wrapping == WrapFrame; }
    void SetFrameText(bool frame) { wrapping = frame ? WrapFrame : WrapArtistic; }
    // Alignments that differ from the other's become Mixed.
    void Merge(const CTextFrameSettings& other);
    // The margins rounded, left, top, right, bottom.
    CRect GetMarginRect() const;
    bool operator==(const CTextFrameSettings& o) const;

    void Serialize(CArchive& ar);

    bool scaleWithFrame;
    int wrapping;
    int artisticAlign;
    int vAlign;
    double marginLeft { 7200 };
    double marginTop { 7200 };
    double marginRight { 7200 };
    double marginBottom { 7200 };
    int measure { 1 };
};
