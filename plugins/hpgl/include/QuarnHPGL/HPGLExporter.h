// CHPGLExporter: the plotter plug-in's one exported class. Save shows the
// "Export HPGL" sheet, then writes the chosen page of the host's drawing as
// an HP-GL/2 file at the host's path. The program reaches the constructor,
// Save and the destructor by their C++ names when it first exports a
// plotter file, so the library is loaded only then.
#pragma once

#include "importexport/export/Exporter.h"

namespace QuarnHPGL {

class CHPGLExporter : public CExporter
{
public:
    // Defined in the library, so that the program finds them by name; a
    // copy copies nothing.
    CHPGLExporter();
    CHPGLExporter(const CHPGLExporter&);
    CHPGLExporter& operator=(const CHPGLExporter&);
    ~CHPGLExporter() override;

    // True when a file was written (a cancel during the render included);
    // false for a cancelled sheet or a file that could not be written, which
    // was reported once. Nothing thrown inside reaches the caller, and the
    // caller's resource handle is what it was.
    bool Save(IExportInfo* pInfo) override;
};

} // namespace QuarnHPGL
