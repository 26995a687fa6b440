// The PDF publishing calls: a PDF document is begun on a file, set up with
// parameters, values and document information, filled page by page with
// paths, colours, pictures and notes, and closed. Text is 8-bit where the
// calls take `const char*` but for document information, notes and file
// names, which are UTF-8.
//
// Errors go to the handler given to PDF_new2 with the error's text; when it
// returns, the document is failed: every later call does nothing, and
// PDF_close removes what was begun and keeps a file that was there before.
// The document is written beside its file and takes the file's place only
// when it is complete.
#pragma once

#include <cstddef>

struct PDF_s;
typedef struct PDF_s PDF;

typedef void (*PDF_errorhandler)(PDF* p, int type, const char* msg);

// Error types given to the handler.
enum { PDF_MemoryError = 1, PDF_IOError = 2, PDF_RuntimeError = 3, PDF_ValueError = 5, PDF_SystemError = 9 };

extern "C" {

void PDF_boot();
void PDF_shutdown();
// The handler may be null: errors then only fail the document. The
// allocation procedures are not used (pass null); opaque is kept for the
// handler (PDF_get_opaque).
PDF* PDF_new2(PDF_errorhandler errorhandler, void* (*allocproc)(PDF*, size_t, const char*),
              void* (*reallocproc)(PDF*, void*, size_t, const char*), void (*freeproc)(PDF*, void*), void* opaque);
void PDF_delete(PDF* p);
void* PDF_get_opaque(PDF* p);
// Whether an error has failed the document.
int PDF_failed(PDF* p);

// Parameters: "compatibility" ("1.3", "1.4", "1.5"), "pdfx" ("PDF/X-1:2001",
// "PDF/X-1a:2001", "none"), "userpassword", "masterpassword" (8-bit text
// the standard security handler holds: at most 32 bytes), "permissions"
// (any of "noprint nomodify nocopy noannots"), "openaction" ("fitpage",
// "fitwidth", "retain"), "warning", "fontwarning", "autosubsetting" ("true",
// "false"). Values: "compress" (0..9), "subsetminsize", "subsetlimit".
void PDF_set_parameter(PDF* p, const char* key, const char* value);
void PDF_set_value(PDF* p, const char* key, double value);
// Document information: "Title", "Subject", "Author", "Keywords", "Creator",
// "Trapped" ("True", "False", "Unknown") or any other key.
void PDF_set_info(PDF* p, const char* key, const char* value);
// An ICC profile by name; "usage=outputintent" makes it the output intent
// of a PDF/X document. -1 when it cannot be found.
int PDF_load_iccprofile(PDF* p, const char* profilename, int len, const char* optlist);

// The path in UTF-8 (len 0: up to its null); the option list may hold
// "linearize=true". -1 when the file cannot be written.
int PDF_begin_document(PDF* p, const char* filename, int len, const char* optlist);
// Finishes the document and puts it in its file's place.
void PDF_close(PDF* p);

// A page of the size in points; its coordinates start at the lower left.
void PDF_begin_page(PDF* p, double width, double height);
void PDF_end_page(PDF* p);
// A page box ("TrimBox", "BleedBox", "CropBox", "ArtBox") of the current
// page, in its coordinates.
void PDF_set_pagebox(PDF* p, const char* box, double llx, double lly, double urx, double ury);
// A text note on the current page; icon "note", "comment", "help", "insert",
// "key", "newparagraph" or "paragraph"; open non-zero shows it opened.
void PDF_add_note(PDF* p, double llx, double lly, double urx, double ury, const char* contents, const char* title,
                  const char* icon, int open);

// Graphics state.
void PDF_save(PDF* p);
void PDF_restore(PDF* p);
void PDF_concat(PDF* p, double a, double b, double c, double d, double e, double f);
void PDF_setlinewidth(PDF* p, double width);
// Colour: type "fill", "stroke" or "both"; space "rgb" (c1..c3), "cmyk"
// (c1..c4) or "gray" (c1); components 0..1.
void PDF_setcolor(PDF* p, const char* type, const char* space, double c1, double c2, double c3, double c4);
// A graphics state of "opacityfill=<0..1> opacitystroke=<0..1>"; -1 for a
// document that cannot hold it (before 1.4, PDF/X).
int PDF_create_gstate(PDF* p, const char* optlist);
void PDF_set_gstate(PDF* p, int gstate);

// Paths.
void PDF_moveto(PDF* p, double x, double y);
void PDF_lineto(PDF* p, double x, double y);
void PDF_curveto(PDF* p, double x1, double y1, double x2, double y2, double x3, double y3);
void PDF_rect(PDF* p, double x, double y, double width, double height);
void PDF_closepath(PDF* p);
void PDF_fill(PDF* p);
void PDF_stroke(PDF* p);
void PDF_clip(PDF* p);
void PDF_endpath(PDF* p);
// "winding" or "evenodd" for later fills and clips.
void PDF_set_fillrule(PDF* p, const char* rule);

// Text. A font by its family (UTF-8) and the option "fontstyle=bold",
// "italic" or "bolditalic", embedded whole; the encoding is "unicode" (text
// in UTF-8). -1 when no TrueType font of the family can be embedded (the
// caller draws the text some other way).
int PDF_load_font(PDF* p, const char* fontname, int len, const char* encoding, const char* optlist);
void PDF_setfont(PDF* p, int font, double fontsize);
// The text's baseline starts at (x, y).
void PDF_show_xy(PDF* p, const char* text, double x, double y);

// A picture of raw samples in memory (imagetype "raw", source "memory"):
// rows top down, components 1 (grey), 3 (RGB) or 4 (CMYK), 8 bits. The
// options may name "masked=<image>": a grey picture of the same size whose
// samples are the opacity. -1 when the picture cannot be made.
int PDF_open_image(PDF* p, const char* imagetype, const char* source, const char* data, long length, int width,
                   int height, int components, int bpc, const char* params);
void PDF_close_image(PDF* p, int image);
// The picture with its lower left corner at (x, y), each sample scale
// points wide and high.
void PDF_place_image(PDF* p, int image, double x, double y, double scale);

}
