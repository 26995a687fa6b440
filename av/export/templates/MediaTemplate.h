// One export preset: its type, its categories (words separated by ";"),
// whether the user made it, the shipped preset it takes read-only flags from,
// and its edit state; below it the attributes, streams, multiplexer and
// embedded profile.
#pragma once

#include "export/templates/MediaTemplateObject.h"

namespace QuarnAV {

class CMediaTemplate : public CMediaTemplateObject
{
public:
    enum TemplateState : LONG {
        State_Unchanged = 0,
        State_Modified = 1,
    };

    CMediaTemplate() = default;
    CMediaTemplate(const CMediaTemplate& other) = default;

    CMediaTemplateObject& operator=(const CMediaTemplateObject& other) override;
    long Load(IXMLDOMNode* node) override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) const override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) override;

    CMediaTemplate* Clone() const { return static_cast<CMediaTemplate*>(BaseClone()); }
    const CString& GetType() const { return m_type; }
    void SetType(LPCWSTR type) { m_type = type ? type : L""; }
    const CString& GetCategory() const { return m_category; }
    void SetCategory(LPCWSTR category) { m_category = category ? category : L""; }
    bool IsCustomTemplate() const { return m_customTemplate; }
    void SetCustomTemplate(bool custom) { m_customTemplate = custom; }
    TemplateState GetState() const { return m_state; }
    void SetState(TemplateState state) { m_state = state; }
    const CString& GetGenericTemplate() const { return m_generic; }
    void SetGenericTemplate(LPCWSTR generic) { m_generic = generic ? generic : L""; }
    void Swap(CMediaTemplate& other);

protected:
    CMediaTemplateObject* BaseClone() const override { return new CMediaTemplate(*this); }
    long SaveAttributes(IXMLDOMDocument* document, IXMLDOMNode* element) const override;
    LPCWSTR GetNodeName() const override { return L"media_template"; }

private:
    CString m_type;
    CString m_category;
    bool m_customTemplate { true };
    TemplateState m_state { State_Unchanged };
    CString m_generic;
};

} // namespace QuarnAV
