// Interpreters translate between a preset's text attributes and the typed
// options of an export option set. Applying a preset, each attribute of a
// read-only preset sets the option it names, value and read-only flag;
// filling a preset, each attribute of a writable preset takes its text from
// the option. Attributes that name no option, options the set lacks and
// texts that do not read are passed over in silence.
#pragma once

#include "export/VisitResult.h"
#include "export/options/GraphOptions.h"

#include <Common/Disp.h>
#include <Kernel/Ptr.h>

namespace QuarnAV {

class CMediaTemplateAttribute;
class CMediaTemplateEmbeddedXml;

class CMediaTemplateInterpreter
{
public:
    virtual ~CMediaTemplateInterpreter() = default;
    virtual Visit_Result VisitMediaTemplateAttribute(CMediaTemplateAttribute* node) = 0;
    virtual Visit_Result VisitMediaTemplateAttribute(const CMediaTemplateAttribute* node) = 0;
    virtual Visit_Result VisitMediaTemplateEmbeddedXml(CMediaTemplateEmbeddedXml* node) = 0;
    virtual Visit_Result VisitMediaTemplateEmbeddedXml(const CMediaTemplateEmbeddedXml* node) = 0;

    bool IsReportUnMatchedAttributes() const { return m_reportUnmatched; }
    void SetReportUnMatchedAttributes(bool report) { m_reportUnmatched = report; }

private:
    bool m_reportUnmatched { true };
};

// One attribute name of an interpreter and the option it stands for; with
// keywords, the option's value is written as one of them.
struct CMTAttributeOption
{
    LPCWSTR attribute;
    const GUID* option;
    const QCDisp::CName* keywords { nullptr };
    size_t keywordCount { 0 };
};

class CMediaTemplateInterpreterGraphOptions : public CMediaTemplateInterpreter
{
public:
    // Applies presets to options.
    explicit CMediaTemplateInterpreterGraphOptions(CGraphOptions* options) : m_writable(options) {}
    // Fills presets from options.
    explicit CMediaTemplateInterpreterGraphOptions(const CGraphOptions* options)
        : m_readOnly(const_cast<CGraphOptions*>(options))
    {
    }

    Visit_Result VisitMediaTemplateAttribute(CMediaTemplateAttribute* node) override;
    Visit_Result VisitMediaTemplateAttribute(const CMediaTemplateAttribute* node) override;
    Visit_Result VisitMediaTemplateEmbeddedXml(CMediaTemplateEmbeddedXml* node) override;
    Visit_Result VisitMediaTemplateEmbeddedXml(const CMediaTemplateEmbeddedXml* node) override;

    // Whether the option's text is the plain form of its type.
    virtual bool IsSimpleOption(const GUID& id) const { (void)id; return true; }
    virtual void GetSimpleOption(const GUID& id, CMediaTemplateEmbeddedXml* node);
    virtual void GetSimpleOption(const GUID& id, CMediaTemplateAttribute* node);
    virtual void SetSimpleOption(const GUID& id, const CMediaTemplateEmbeddedXml* node);
    virtual void SetSimpleOption(const GUID& id, const CMediaTemplateAttribute* node);
    virtual void GetOption(const GUID&, CMediaTemplateEmbeddedXml*) {}
    virtual void GetOption(const GUID&, CMediaTemplateAttribute*) {}
    virtual void SetOption(const GUID&, const CMediaTemplateEmbeddedXml*) {}
    virtual void SetOption(const GUID&, const CMediaTemplateAttribute*) {}
    virtual const GUID* GetOptionFromAttribute(const CMediaTemplateAttribute* node) const = 0;
    virtual const GUID* GetOptionFromEmbeddedXml(const CMediaTemplateEmbeddedXml*) const { return nullptr; }

protected:
    CGraphOptions* Writable() const { return m_writable.Get(); }
    CGraphOptions* ReadOnly() const { return m_readOnly.Get(); }

private:
    Kernel::CPtr<CGraphOptions> m_writable;
    Kernel::CPtr<CGraphOptions> m_readOnly;
};

// An interpreter given by its table of attribute names. Keyword options not
// matched by any keyword are set to the interpreter's default keyword value.
class CMTInterpreterTable : public CMediaTemplateInterpreterGraphOptions
{
public:
    bool IsSimpleOption(const GUID& id) const override;
    void GetOption(const GUID& id, CMediaTemplateAttribute* node) override;
    void SetOption(const GUID& id, const CMediaTemplateAttribute* node) override;
    const GUID* GetOptionFromAttribute(const CMediaTemplateAttribute* node) const override;

protected:
    template <class Options, size_t N>
    CMTInterpreterTable(Options* options, const CMTAttributeOption (&table)[N], LONG keywordDefault)
        : CMediaTemplateInterpreterGraphOptions(options), m_table(table), m_count(N), m_keywordDefault(keywordDefault)
    {
    }
    // A second table that is asked only for names the first does not know.
    template <size_t N>
    void SetExtraNames(const CMTAttributeOption (&table)[N])
    {
        m_extra = table;
        m_extraCount = N;
    }

private:
    const CMTAttributeOption* FindByName(const CString& name) const;
    const CMTAttributeOption* FindByOption(const GUID& id) const;

    const CMTAttributeOption* m_table;
    size_t m_count;
    const CMTAttributeOption* m_extra { nullptr };
    size_t m_extraCount { 0 };
    LONG m_keywordDefault;
};

// Plain forms of the option types: bool and long as integers ("%i"), double
// with six decimals ("%f"), sizes as "(width, height)".
namespace MTValueText {
bool ReadBool(const CString& text);
LONG ReadLong(const CString& text);
double ReadDouble(const CString& text);
// Parentheses dropped, split at the first comma; no comma gives 0 by 0.
SIZE ReadSize(const CString& text);
} // namespace MTValueText

} // namespace QuarnAV
