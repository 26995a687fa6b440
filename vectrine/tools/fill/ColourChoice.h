// The colour selector the fill editors open on a key's colour. The dialog
// itself lives with the studio, above the tools: it registers itself here
// when the program loads (studio/colour/ColourChoiceVn.cpp).
#pragma once

#include <memory>

class CVectrineDoc;
class CWnd;
namespace QuarnGDI {
class CColour;
}

// Opens the selector on the colour with the document's palette; true with
// the chosen colour on OK.
using ColourChooser = bool (*)(CVectrineDoc* pDoc, const QuarnGDI::CColour* pColour, CWnd* pParent,
                               std::unique_ptr<QuarnGDI::CColour>& chosen);
// Sets the selector; answers the one set before.
ColourChooser SetColourChooser(ColourChooser chooser);
// False without a selector, or when the user cancels.
bool ChooseColour(CVectrineDoc* pDoc, const QuarnGDI::CColour* pColour, CWnd* pParent,
                  std::unique_ptr<QuarnGDI::CColour>& chosen);
