// The picture export's web page: the spread cut into the cells of its slicing
// grid, an image for each cell and rollover state written by the export
// filter, and the page that puts them together.
#pragma once

#include <afxstr.h>

class CExportOptions;
class CVectrineDoc;

struct WebExportResult {
    // A picture filter's result code: 0 when every image was written, else
    // the first failure; 3 when "shim.gif" could not be written. A page that
    // could not be written only leaves pageWritten false.
    int code { 0 };
    int images { 0 };  // image files written
    int cells { 0 };
    bool pageWritten { false };
    bool shimWritten { false };
};

// Renders the spread's export area (the options' area, size, resolution and
// smoothing, through the program's data source) and writes, beside the
// target path (folder, base name and extension are taken from it):
// - one image for each cell of the slicing grid (image slices when the
//   options ask for them; none gives one cell, written to the target path
//   itself), and one for each rollover state of a cell, each through the
//   export filter of the options' filter index (the options' format, depth
//   and palette);
// - when the options ask for an HTML page, the page "<base name>.html",
//   with the hotspots' image maps when the options ask for them, and, when
//   the page has more than one cell, the spacer "shim.gif".
// Each file replaces an older one of its name only once it is complete.
// The caller reports a failure ("Error writing file." for the spacer);
// nothing here shows a message.
WebExportResult WriteWebExport(CVectrineDoc* pDoc, int spreadIndex, const CExportOptions& options,
                               const CString& targetPath);

// The animation export's page: the one picture already written at the path
// (an animated GIF or a video), at its pixel size, in "<base name>.html"
// beside it. False when the page could not be written.
bool WriteAnimationWebPage(const CString& picturePath, int width, int height);
