// What an export template will write, as the export sheet describes it: a
// text of the video and audio items (size, rate, aspect, interlacing,
// encoder; format, encoder) and an estimated file size. A builder applies the
// template to the configuration's option set, starts the configuration
// briefly and reads the options (or the exporter's bit rate).
#pragma once

#include "engine/time/TPos.h"

#include <afxstr.h>

#include <list>
#include <memory>

namespace QuarnAV {
class CExportConfig;
class CGraphOptions;
class CMediaTemplate;
class CMediaTemplateVisitor;
}

namespace QuarnAV::UI::ExportInfo {

enum InfoItem : LONG {
    VideoGroup = 0,
    VideoSize = 1,
    VideoFrameRate = 2,
    VideoPixelAspectRatio = 3,
    VideoInterlacing = 4,
    VideoCompression = 5,
    AudioGroup = 6,
    AudioFormat = 7,
    AudioCompression = 8,
    WmProfile = 9,
};

class CFormatter
{
public:
    explicit CFormatter(InfoItem item) : m_item(item) {}
    virtual ~CFormatter() = default;
    virtual CString GetFormattedText(CGraphOptions* options) const = 0;
    virtual bool StartOnNewLine() { return false; }
    virtual CString GetSeparator() { return L", "; }
    InfoItem GetItem() const { return m_item; }

private:
    InfoItem m_item;
};

class CInfoTextBuilder
{
public:
    virtual ~CInfoTextBuilder() = default;
    virtual CString GetInfo(const CMediaTemplate* preset, CExportConfig* config);
    virtual CMediaTemplateVisitor* CreateMediaTemplateVisitor(CGraphOptions* options) = 0;
    virtual CString BuildText(const CMediaTemplate* preset, CExportConfig* config) = 0;

protected:
    // Writes the template into the options through the visitor.
    bool Apply(const CMediaTemplate* preset, CExportConfig* config);
};

class CTemplateInfoBuilder : public CInfoTextBuilder
{
public:
    virtual CFormatter* CreateFormatter(InfoItem item, CExportConfig* config) = 0;
    virtual void GetItemList(CGraphOptions* options, std::list<InfoItem>& items) = 0;
    void AddItemsToList(std::list<InfoItem>& items, const InfoItem* add, int count);
    CString BuildText(const CMediaTemplate* preset, CExportConfig* config) override;

protected:
    // The video and audio items of the streams the options export.
    void GetStreamItems(CGraphOptions* options, std::list<InfoItem>& items);
};

#define VN_DECLARE_INFO_BUILDER(Name)                                                              \
    class Name : public CTemplateInfoBuilder                                                       \
    {                                                                                              \
    public:                                                                                        \
        CMediaTemplateVisitor* CreateMediaTemplateVisitor(CGraphOptions* options) override;        \
        CFormatter* CreateFormatter(InfoItem item, CExportConfig* config) override;                \
        void GetItemList(CGraphOptions* options, std::list<InfoItem>& items) override;             \
    };

VN_DECLARE_INFO_BUILDER(CAviTemplateInfoBuilder)
VN_DECLARE_INFO_BUILDER(CMpgTemplateInfoBuilder)
VN_DECLARE_INFO_BUILDER(CMovTemplateInfoBuilder)
#undef VN_DECLARE_INFO_BUILDER

// Windows Media: the template's profile reaches the options only through a
// visit of the whole template, done first.
class CWmvTemplateInfoBuilder : public CTemplateInfoBuilder
{
public:
    CString GetInfo(const CMediaTemplate* preset, CExportConfig* config) override;
    CMediaTemplateVisitor* CreateMediaTemplateVisitor(CGraphOptions* options) override;
    CFormatter* CreateFormatter(InfoItem item, CExportConfig* config) override;
    void GetItemList(CGraphOptions* options, std::list<InfoItem>& items) override;
};

class CEstimatedSizeBuilder : public CInfoTextBuilder
{
public:
    explicit CEstimatedSizeBuilder(const CTPos& duration) : m_duration(duration) {}
    CString BuildText(const CMediaTemplate* preset, CExportConfig* config) override;
    virtual CString GetEstimatedSize(const CMediaTemplate* preset, CExportConfig* config);

    // The size of a duration at a rate in bits per second, in bytes to TB;
    // "Unknown" for a negative rate.
    static CString SizeText(const CTPos& duration, long bitsPerSecond);

private:
    CTPos m_duration;
};

#define VN_DECLARE_SIZE_BUILDER(Name)                                                              \
    class Name : public CEstimatedSizeBuilder                                                      \
    {                                                                                              \
    public:                                                                                        \
        using CEstimatedSizeBuilder::CEstimatedSizeBuilder;                                        \
        CMediaTemplateVisitor* CreateMediaTemplateVisitor(CGraphOptions* options) override;        \
    };

VN_DECLARE_SIZE_BUILDER(CAviEstimatedSizeBuilder)
VN_DECLARE_SIZE_BUILDER(CMpgEstimatedSizeBuilder)
VN_DECLARE_SIZE_BUILDER(CMovEstimatedSizeBuilder)
#undef VN_DECLARE_SIZE_BUILDER

class CWmvEstimatedSizeBuilder : public CEstimatedSizeBuilder
{
public:
    using CEstimatedSizeBuilder::CEstimatedSizeBuilder;
    CString GetEstimatedSize(const CMediaTemplate* preset, CExportConfig* config) override;
    CMediaTemplateVisitor* CreateMediaTemplateVisitor(CGraphOptions* options) override;
};

// The whole template into the options (its children and what hangs on the
// template itself, such as a Windows Media profile).
void ApplyWholeWmTemplate(const CMediaTemplate* preset, CGraphOptions* options);

} // namespace QuarnAV::UI::ExportInfo
