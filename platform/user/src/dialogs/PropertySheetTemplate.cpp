// Dialog templates for the property sheet: pages are read from their
// templates and written back out with the styles a page must have; the
// sheet's own frame is a template made here.
#include "Dialog.h"
#include "PropertySheet.h"
#include <vntext.h>

namespace vn::user {

namespace {

// Turns a parsed dialog template into the bytes of an extended template, and reads a page's
// template into the parsed form. The writer appends to one growing buffer and never goes back, so
// the order of its calls is the layout itself and a field moved in the code is a field moved in
// the bytes.
class Writer {
public:
    void Word(WORD w) { Bytes(&w, sizeof w); }
    void Dword(DWORD d) { Bytes(&d, sizeof d); }
    void Short(short s) { Bytes(&s, sizeof s); }
    void Byte(BYTE b) { m_bytes.push_back(b); }
    void Bytes(const void *data, size_t n)
    {
        const auto *p = static_cast<const BYTE *>(data);
        m_bytes.insert(m_bytes.end(), p, p + n);
    }
    // Wide text as UTF-16, zero-terminated.
    void Text(const std::wstring &text)
    {
        for (char16_t unit : VnWideToUtf16(text))
            Word(unit);
        Word(0);
    }
    void NameOrOrdinal(const VnRes::NameOrOrdinal &n)
    {
        // The word 0xFFFF marks an ordinal. Empty text comes out as a single zero word, which for
        // a menu or class means none.
        if (n.isOrdinal) {
            Word(0xFFFF);
            Word(n.ordinal);
        } else {
            Text(n.text);
        }
    }
    // Counts from the start of the buffer: at 30 bytes two zeros are added, at 32 none.
    void AlignDword()
    {
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
    }
    std::vector<BYTE> Take() { return std::move(m_bytes); }

private:
    std::vector<BYTE> m_bytes;
};

} // namespace

std::vector<BYTE> WriteDialogTemplate(const VnRes::DialogTemplate &tpl)
{
    Writer w;
    const bool font = tpl.hasFont;
    // A reader learns from DS_SETFONT whether font fields follow the title, so the bit must agree
    // with what is written below.
    const DWORD style = font ? (tpl.style | DS_SETFONT) : (tpl.style & ~static_cast<DWORD>(DS_SETFONT | DS_FIXEDSYS));
    w.Word(1);
    w.Word(0xFFFF);
    w.Dword(tpl.helpId);
    w.Dword(tpl.exStyle);
    w.Dword(style);
    w.Word(static_cast<WORD>(tpl.items.size()));
    w.Short(tpl.x);
    w.Short(tpl.y);
    w.Short(tpl.cx);
    w.Short(tpl.cy);
    w.NameOrOrdinal(tpl.menu);
    w.NameOrOrdinal(tpl.windowClass);
    w.Text(tpl.title);
    if (font) {
        w.Word(tpl.pointSize);
        w.Word(tpl.weight);
        w.Byte(tpl.italic);
        w.Byte(tpl.charset);
        w.Text(tpl.faceName);
    }
    for (const VnRes::DialogItem &item : tpl.items) {
        w.AlignDword();
        w.Dword(item.helpId);
        w.Dword(item.exStyle);
        w.Dword(item.style);
        w.Short(item.x);
        w.Short(item.y);
        w.Short(item.cx);
        w.Short(item.cy);
        w.Dword(item.id);
        w.NameOrOrdinal(item.windowClass);
        w.NameOrOrdinal(item.title);
        w.Word(static_cast<WORD>(item.creationData.size()));
        w.Bytes(item.creationData.data(), item.creationData.size());
    }
    return w.Take();
}

bool ReadPageTemplate(const PROPSHEETPAGEW &psp, VnRes::DialogTemplate &tpl)
{
    // A template in memory carries no size, so the parser gets kUnsizedTemplate in place of a
    // length.
    if (psp.dwFlags & PSP_DLGINDIRECT)
        return psp.pResource && VnRes::ParseDialogTemplate(psp.pResource, kUnsizedTemplate, tpl);
    if (!psp.pszTemplate)
        return false;
    HRSRC found = FindResourceW(psp.hInstance, psp.pszTemplate, RT_DIALOG);
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(psp.hInstance, found);
    const void *data = loaded ? LockResource(loaded) : nullptr;
    return data && VnRes::ParseDialogTemplate(data, SizeofResource(psp.hInstance, found), tpl);
}

} // namespace vn::user
