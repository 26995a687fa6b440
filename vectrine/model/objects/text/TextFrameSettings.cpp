/*
 * Compares, merges and archives the settings that place a story in its frame. Serialize is one
 * path for both directions: it writes schema 13 or 14, reads 10 to 14, and maps the older forms
 * onto the present fields. The order of its calls is the stored format, so a call moved or added
 * changes what can be read.
 */
#include "model/objects/text/TextFrameSettings.h"

#include <Common/FF.h>

#include <cmath>

CTextFrameSettings::CTextFrameSettings(bool artistic)
    : scaleWithFrame(artistic), wrapping(artistic ? WrapArtistic : WrapFrame), artisticAlign(artistic ? 0 : 1),
      vAlign(artistic ? 0 : 1)
{
}

void CTextFrameSettings::Merge(const CTextFrameSettings& other)
{
    // Mixed differs from every real alignment, so once set it stays through further merges.
    if (artisticAlign != other.artisticAlign)
        artisticAlign = Mixed;
    if (vAlign != other.vAlign)
        vAlign = Mixed;
}

CRect CTextFrameSettings::GetMarginRect() const
{
    auto r = [](double v) { return static_cast<int>(std::lround(v)); };
    return CRect(r(marginLeft), r(marginTop), r(marginRight), r(marginBottom));
}

bool CTextFrameSettings::operator==(const CTextFrameSettings& o) const
{
    return scaleWithFrame == o.scaleWithFrame && wrapping == o.wrapping && artisticAlign == o.artisticAlign &&
           vAlign == o.vAlign && marginLeft == o.marginLeft && marginTop == o.marginTop &&
           marginRight == o.marginRight && marginBottom == o.marginBottom && measure == o.measure;
}

void CTextFrameSettings::Serialize(CArchive& ar)
{
    // Justified text came with schema 14: settings without it keep the form
    // before, and in that form a justified alignment was laid out left.
    int schema = artisticAlign == 3 || artisticAlign == 4 ? 14 : 13;
    QCFF::SerializeSchema(ar, schema);
    if (ar.IsLoading() && (schema < 10 || schema > 14))
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    QCFF::SerializeAsBool(ar, scaleWithFrame);
    QCFF::SerializeAsByte(ar, artisticAlign);
    QCFF::SerializeAsWord(ar, vAlign);
    if (ar.IsLoading()) {
        // One byte and one word: read back without sign extension.
        artisticAlign &= 0xFF;
        // The cast brings the sign back: a stored 0xFFFF becomes -1. The alignment above stays
        // within 0 to 255.
        vAlign = static_cast<short>(vAlign & 0xFFFF);
        if (schema < 14 && (artisticAlign == 3 || artisticAlign == 4))
            artisticAlign = 0;
    }
    if (schema >= 12) {
        QCFF::SerializeAsWord(ar, wrapping);
        if (ar.IsLoading())
            wrapping = static_cast<short>(wrapping & 0xFFFF);
    } else if (schema == 11) {
        bool b = false;
        QCFF::SerializeAsBool(ar, b);
        // Schema 11 kept one flag: set means WrapFrame, clear means WrapArtistic.
        wrapping = b ? 0 : 1;
    } else {
        // Schema 10 stored no wrapping, so it follows from the scaling flag read above.
        wrapping = scaleWithFrame ? 1 : 0;
    }
    // Schema 12 enters neither branch, and the margins and measure keep the values they had before
    // loading.
    if (schema == 11 || schema >= 13) {
        QCFF::Serialize(ar, marginLeft);
        QCFF::Serialize(ar, marginTop);
        QCFF::Serialize(ar, marginRight);
        QCFF::Serialize(ar, marginBottom);
        QCFF::SerializeAsDWord(ar, measure);
        // An infinite or NaN margin has no integer that GetMarginRect could round it to.
        if (ar.IsLoading())
            for (double* m : { &marginLeft, &marginTop, &marginRight, &marginBottom })
                if (!std::isfinite(*m))
                    AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    } else if (schema == 10) {
        marginLeft = marginTop = marginRight = marginBottom = 0;
        measure = 0;
    }
}
