// The video parameter sets: what progress a transition has reached, the picture
// size the set's geometric values refer to, and the transform the set has taken
// over from its placement.
#pragma once

#include "records/Params.h"

#include <Q2DLtPlanar.h>

#include <atltypes.h>

namespace QuarnAV {

class CVideoParams : public CParams
{
public:
    ~CVideoParams() override = default;

    // Schema 12, the set part, then the progress. Schema 10 held a base format in
    // its place (read and dropped); 11 held nothing.
    void Serialize(CArchive& ar) override;

    virtual bool IsUsingProgress() const { return false; }
    // The project rectangle under the accepted transform, normalised.
    virtual CRect GetScaledProjectRect() const;
    // The accepted transform followed by t.
    virtual void OnAccepted(const Q2DLtPlanar& t);
    // Takes over the part of t that the kind can apply to its own values and
    // gives it back in taken; false when it takes nothing.
    virtual bool Transform(const Q2DLtPlanar& t, Q2DLtPlanar& taken);
    virtual bool Scale(double s) { return true; }
    virtual bool Scale(double sx, double sy) { return true; }

    double GetProgress() const { return m_progress; }
    void SetProgress(double progress) { m_progress = progress; }
    LONG GetProjectWidth() const { return m_projectWidth; }
    LONG GetProjectHeight() const { return m_projectHeight; }
    const Q2DLtPlanar& GetAcceptedTransform() const { return m_accepted; }
    // The picture the set's values refer to: its width in square pixels and its
    // height; the accepted transform starts again.
    void SetDIBFormat(const CDIBFormat& format);
    // Transform, and when it takes something, OnAccepted with it.
    bool DoTransform(const Q2DLtPlanar& t, Q2DLtPlanar& taken);
    // Both factors when the kind takes them; otherwise the one nearer 1 for both,
    // when the kind takes a uniform scale.
    bool DoScale(double& sx, double& sy);

protected:
    CVideoParams() = default;
    // A copy starts with no accepted transform.
    CVideoParams(const CVideoParams& other);
    CVideoParams& operator=(const CVideoParams& other);

private:
    double m_progress { -1.0 };
    LONG m_projectWidth { 768 };
    LONG m_projectHeight { 576 };
    Q2DLtPlanar m_accepted;
};

} // namespace QuarnAV
