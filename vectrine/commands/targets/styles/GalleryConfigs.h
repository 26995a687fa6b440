// The gallery tables the fill and transparency targets remember with the
// preferences, so that they load at start and are saved with the settings
// of their category. Each table is made (and loaded) here if it is not yet;
// one already remembered is not added again, however many views are made.
#pragma once

// "LinearFills", "RadialFills", "EllipseFills", "ConicalFills",
// "FractalFills", "MeshFills", "SquareFills", "FourColourFills" and
// "ThreeColourFills", in that order, under the fills category.
void RememberFillGalleries();
// "WizardTrans" and "DefaultTrans" under the transparency category.
void RememberTransparencyGalleries();
