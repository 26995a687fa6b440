// CHPGLFile: the plotter file of one export, HP-GL/2 as ASCII text, one
// command a line, each ended by CR LF. Points arrive in inches and are
// written in plotter units. The file is written beside the chosen name and
// takes its place only when Close has written the trailer, so a failed or
// abandoned export never leaves half a file there or damages what was.
#pragma once

#include "HPGLSettings.h"

#include <afxfile.h>

namespace QuarnHPGL {

class CHPGLFile : public CFile
{
public:
    CHPGLFile() = default;
    // Still open: the partial file is removed and the chosen name untouched.
    ~CHPGLFile() override;

    // Creates the file (or will replace an existing one) and writes "IN;".
    // False with the exception filled in when it cannot be written.
    BOOL Open(LPCTSTR path, CFileException* pError);
    void SetPlotterUnits(int unitsPerInch) { m_plotterUnits = unitsPerInch; }
    int GetPlotterUnits() const { return m_plotterUnits; }

    // The velocities, the width unit, the widths of the used pens, solid lines.
    void WriteHeader(const CHPGLSettings& settings);
    // Nothing when the pen is current already; 0 puts the pen away.
    void SelectPen(int pen);
    int GetCurrentPen() const { return m_currentPen; }
    bool IsPenDown() const { return m_penDown; }
    void PenUp(double xInches, double yInches);
    void PenDown(double xInches, double yInches);
    // "SP0;", then the file takes the chosen name. Write errors throw.
    void Close() override;

    static bool IsPenUsed(const CString& colourName);
    // A coordinate in plotter units: rounded to the nearest, ties to even.
    static long long ToPlotterUnits(double inches, int unitsPerInch);

private:
    void WriteLine(const char* text, size_t length);
    void Move(const char* command, double x, double y);

    CString m_target;
    CString m_partial;
    int m_plotterUnits { 1016 };
    int m_currentPen { 0 };
    bool m_penDown { false };
};

} // namespace QuarnHPGL
