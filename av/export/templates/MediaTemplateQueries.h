// Presets of a collection by category: their names, count, the preset at an
// index, the index of a preset and a preset by name. A preset's category is a
// list of words separated by ";"; it matches a wanted category when one word
// equals it without regard to letter case, and every preset matches an empty
// one. Indexes count the matching presets from 0 in collection order.
#pragma once

#include "export/templates/MediaTemplateVisitor.h"

#include <afxcoll.h>
#include <afxstr.h>

namespace QuarnAV {

class CMediaTemplateVisitorTemplateByCategory : public CMediaTemplateVisitor
{
public:
    CMediaTemplateVisitorTemplateByCategory() : CMediaTemplateVisitor(true) {}

    // Visit_Continue for a preset of the wanted category, else Visit_SkipChildren.
    Visit_Result VisitMediaTemplate(const CMediaTemplate* preset) override;
    Visit_Result VisitMediaTemplate(CMediaTemplate* preset) override;
    virtual void SetCategory(LPCWSTR category) { m_category = category ? category : L""; }

    static bool CategoryMatch(LPCWSTR wanted, LPCWSTR category);

protected:
    bool Matches(const CMediaTemplate* preset) const;

private:
    CString m_category;
};

class CMediaTemplateVisitorTemplateNames : public CMediaTemplateVisitorTemplateByCategory
{
public:
    void GetTemplateList(const CMediaTemplates* collection, CStringList& list, LPCWSTR category);
    using CMediaTemplateVisitorTemplateByCategory::VisitMediaTemplate;
    Visit_Result VisitMediaTemplate(const CMediaTemplate* preset) override;

private:
    CStringList* m_list { nullptr };
};

class CMediaTemplateVisitorGetTemplateCount : public CMediaTemplateVisitorTemplateByCategory
{
public:
    int GetCount(const CMediaTemplates* collection, LPCWSTR category);
    static int StaticGetCount(const CMediaTemplates* collection, LPCWSTR category);
    using CMediaTemplateVisitorTemplateByCategory::VisitMediaTemplate;
    Visit_Result VisitMediaTemplate(const CMediaTemplate* preset) override;

private:
    int m_count { 0 };
};

class CMediaTemplateVisitorGetTemplateFromIndex : public CMediaTemplateVisitorTemplateByCategory
{
public:
    CMediaTemplate* GetTemplate(CMediaTemplates* collection, int index, LPCWSTR category);
    const CMediaTemplate* GetTemplate(const CMediaTemplates* collection, int index, LPCWSTR category);
    static CMediaTemplate* StaticGetTemplate(CMediaTemplates* collection, int index, LPCWSTR category);
    static const CMediaTemplate* StaticGetTemplate(const CMediaTemplates* collection, int index, LPCWSTR category);
    Visit_Result VisitMediaTemplate(const CMediaTemplate* preset) override;
    Visit_Result VisitMediaTemplate(CMediaTemplate* preset) override;

private:
    int m_wanted { 0 };
    int m_index { 0 };
    CMediaTemplate* m_result { nullptr };
    const CMediaTemplate* m_constResult { nullptr };
};

class CMediaTemplateVisitorGetIndexFromTemplate : public CMediaTemplateVisitorTemplateByCategory
{
public:
    int GetTemplate(const CMediaTemplates* collection, const CMediaTemplate* preset, LPCWSTR category);
    static int StaticGetTemplate(const CMediaTemplates* collection, const CMediaTemplate* preset, LPCWSTR category);
    using CMediaTemplateVisitorTemplateByCategory::VisitMediaTemplate;
    Visit_Result VisitMediaTemplate(const CMediaTemplate* preset) override;

private:
    int m_result { -1 };
    int m_index { 0 };
    const CMediaTemplate* m_wanted { nullptr };
};

class CMediaTemplateVisitorGetTemplateFromName : public CMediaTemplateVisitorTemplateByCategory
{
public:
    CMediaTemplate* GetTemplate(CMediaTemplates* collection, LPCWSTR name, LPCWSTR category);
    const CMediaTemplate* GetTemplate(const CMediaTemplates* collection, LPCWSTR name, LPCWSTR category);
    static CMediaTemplate* StaticGetTemplate(CMediaTemplates* collection, LPCWSTR name, LPCWSTR category);
    static const CMediaTemplate* StaticGetTemplate(const CMediaTemplates* collection, LPCWSTR name, LPCWSTR category);
    Visit_Result VisitMediaTemplate(const CMediaTemplate* preset) override;
    Visit_Result VisitMediaTemplate(CMediaTemplate* preset) override;

private:
    CString m_name;
    CMediaTemplate* m_result { nullptr };
    const CMediaTemplate* m_constResult { nullptr };
};

} // namespace QuarnAV
