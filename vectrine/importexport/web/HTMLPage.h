// The web page of a built layout: the table of cell images held in shape by
// spacer images, the image maps, and the scripts that swap rollover images;
// and the spacer "shim.gif" beside it. Every document text is escaped for
// where it lands; the page is UTF-8 and says so. Files are written whole
// beside their target and then put in its place, so a failed write leaves
// an older file as it was.
#pragma once

#include <afxstr.h>

#include <string>

class CHTMLGenerator;

class CHTMLPage
{
public:
    explicit CHTMLPage(const CHTMLGenerator& layout) : m_layout(layout) {}

    // The page text with line feeds; the file has CR LF.
    CString GetText() const;
    // The file's bytes: UTF-8 with CR LF.
    std::string GetBytes() const;
    // The folder, the base name and ".html".
    CString GetPagePath() const;
    CString GetShimPath() const;
    // False when the file could not be written.
    bool WritePage() const;
    bool WriteShim() const;

private:
    CString ImageTag(int cell) const;
    CString TableText() const;
    CString TableScript() const;
    CString MapsText() const;

    const CHTMLGenerator& m_layout;
};

// Writes the bytes to a new file beside the path and renames it over the
// path once complete; false (the old file kept) on any failure.
bool ReplaceFileWith(const CString& path, const void* data, size_t size);
