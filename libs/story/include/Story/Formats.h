// Text formats of the importer and exporter: the program's native text (a
// story with its attributes, for the clipboard and ".vnt" files) and plain
// text. Bytes from a file or the clipboard are outside bytes: a damaged or
// oversized record is refused (null), never trusted.
#pragma once

#include "StoryForward.h"

#include <afx.h>

#include <memory>
#include <vector>

namespace Story {

class CTextFormat
{
public:
    CTextFormat(const CString& description, const CString& clipboardName, const CString& extensions)
        : m_description(description), m_clipboardName(clipboardName), m_extensions(extensions) {}
    virtual ~CTextFormat() = default;

    const CString& GetDescription() const { return m_description; }
    const CString& GetClipboardName() const { return m_clipboardName; }
    const CString& GetExtensions() const { return m_extensions; }
    // Extensions are ";"-separated, with their dots, compared without case.
    bool HasExtension(const CString& extension) const;

private:
    CString m_description, m_clipboardName, m_extensions;
};

class CImportFormat : public CTextFormat
{
public:
    using CTextFormat::CTextFormat;
    // A new story of the bytes holding one reference for the caller to
    // attach, or null when they are not this format.
    virtual CStory* Read(const std::vector<BYTE>& bytes, CRoot* pRoot) const = 0;
};

class CExportFormat : public CTextFormat
{
public:
    using CTextFormat::CTextFormat;
    virtual std::vector<BYTE> Write(const CStory& story, int first, int last) const = 0;
};

class CImportFormatNative : public CImportFormat
{
public:
    using CImportFormat::CImportFormat;
    CStory* Read(const std::vector<BYTE>& bytes, CRoot* pRoot) const override;
};

class CExportFormatNative : public CExportFormat
{
public:
    using CExportFormat::CExportFormat;
    std::vector<BYTE> Write(const CStory& story, int first, int last) const override;
};

// UTF-8, or UTF-16 with its byte-order mark.
class CImportFormatText : public CImportFormat
{
public:
    CImportFormatText();
    CStory* Read(const std::vector<BYTE>& bytes, CRoot* pRoot) const override;
};

// UTF-8 with "\r\n" line ends.
class CExportFormatText : public CExportFormat
{
public:
    CExportFormatText();
    std::vector<BYTE> Write(const CStory& story, int first, int last) const override;
};

template <class Format> class CFormatList
{
public:
    explicit CFormatList(CRoot* pRoot) : m_pRoot(pRoot) {}
    CRoot* GetRoot() const { return m_pRoot; }
    void AddFormat(Format* pFormat) { m_formats.emplace_back(pFormat); }
    int GetCount() const { return static_cast<int>(m_formats.size()); }
    const Format& GetAt(int i) const { return *m_formats[static_cast<size_t>(i)]; }
    const Format* FindByExtension(const CString& extension) const
    {
        for (const auto& f : m_formats)
            if (f->HasExtension(extension))
                return f.get();
        return nullptr;
    }
    const Format* FindByClipboardName(const CString& name) const
    {
        for (const auto& f : m_formats)
            if (!f->GetClipboardName().IsEmpty() && f->GetClipboardName() == name)
                return f.get();
        return nullptr;
    }

private:
    CRoot* m_pRoot;
    std::vector<std::unique_ptr<Format>> m_formats;
};

class CImporter : public CFormatList<CImportFormat>
{
public:
    using CFormatList::CFormatList;
    // The engine's own formats (plain text); the flag adds the engine's
    // native format as well.
    void AddDefaultFormats(bool withNative);
};

class CExporter : public CFormatList<CExportFormat>
{
public:
    using CFormatList::CFormatList;
    void AddDefaultFormats(bool withNative);
};

} // namespace Story
