// A built design handed to the place tool: it is placed where the user
// clicks or drags, in one undo step named for the wizard. When a picture
// question took the current selection and asks for it ("D"), the selection
// is erased first: the design replaces it.
#pragma once

#include "tools/place/Placeable.h"

#include <memory>

class CDatabase;

class CPlaceablePageWiz : public CPlaceable
{
public:
    CPlaceablePageWiz(CBaseDo* pDesign, const CDatabase* pDatabase, const CString* pDescription);
    ~CPlaceablePageWiz() override;

    // Run through the launch step once the design is placed.
    void SetLaunchText(const CString& text) { m_launchText = text; }

    CString GetDescription() const override;
    bool Place(CVectrineView* pView, int spread, const CRect& rect, int position) override;

private:
    bool ReplacesSelection() const;

    std::unique_ptr<CDatabase> m_pDatabase;
    CBaseDoPtr m_design;
    CString m_description;
    CString m_launchText;
};
