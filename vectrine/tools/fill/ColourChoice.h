// The colour selector the fill editors open on a key's colour. The dialog
// itself lives with the studio, above the tools: it registers itself here
// when the program loads (studio/colour/ColourChoiceVn.cpp).
#pragma once

#include <afx.h>

#include <memory>

class CVectrineDoc;
class CWnd;
namespace QuarnGDI {
class CColour;
}

// A colour button of the context toolbar with a swatch flyout: it shows a
// colour over the document's palette, and when the user picks one it tells
// the toolbar's owner with WM_NOTIFY from its id with code kPicked.
class IColourFlyout
{
public:
    static constexpr UINT kPicked = 0x201;

    virtual void SetColourContext(CVectrineDoc* pDoc) = 0;
    // False when the colour is the one shown already.
    virtual bool SetColour(const QuarnGDI::CColour* pColour) = 0;
    virtual const QuarnGDI::CColour* GetColour() const = 0;
    // The colour the user picked last (null when none).
    virtual const QuarnGDI::CColour* GetPickedColour() const = 0;

protected:
    ~IColourFlyout() = default;
};

// The colour button with the id on the main window's context toolbar, or null.
IColourFlyout* FindColourFlyout(UINT id);

// Opens the selector on the colour with the document's palette; true with
// the chosen colour on OK.
using ColourChooser = bool (*)(CVectrineDoc* pDoc, const QuarnGDI::CColour* pColour, CWnd* pParent,
                               std::unique_ptr<QuarnGDI::CColour>& chosen);
// Sets the selector; answers the one set before.
ColourChooser SetColourChooser(ColourChooser chooser);
// False without a selector, or when the user cancels.
bool ChooseColour(CVectrineDoc* pDoc, const QuarnGDI::CColour* pColour, CWnd* pParent,
                  std::unique_ptr<QuarnGDI::CColour>& chosen);
