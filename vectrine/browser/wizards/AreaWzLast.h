// The area wizard's last page: Finish builds the design from the answers and
// places it into the document (or, with no questions, only takes away the
// page's decorations of the wizard's kind for a watermark). While the design
// is made the page says so and Finish is disabled.
#pragma once

#include "browser/wizards/DataWizard.h"

class CAreaWzLast : public CDataWzPage
{
    DECLARE_DYNAMIC(CAreaWzLast)
public:
    enum { BuildingMessage = 5008, FirstHidden = 5027 };

    CAreaWzLast();

    void SetTemplate(int templateId);

    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    BOOL OnWizardFinish() override;
};
