// One set of every effect class with settings away from the defaults, for the
// seeds of the effect-set fuzz target.
#pragma once

#include "effects/adjustments/BrightnessContrastParams.h"
#include "effects/adjustments/BrightnessParams.h"
#include "effects/adjustments/ColourizeParams.h"
#include "effects/adjustments/ContrastParams.h"
#include "effects/adjustments/CurvesParams.h"
#include "effects/adjustments/GradientMapParams.h"
#include "effects/adjustments/InvertParams.h"
#include "effects/adjustments/LevelsParams.h"
#include "effects/adjustments/SolarizeParams.h"
#include "effects/adjustments/ThresholdParams.h"
#include "effects/areas/FrameParams.h"
#include "effects/areas/LayerEffectsParams.h"
#include "effects/areas/MosaicParams.h"
#include "effects/blur/GaussianBlurParams.h"
#include "effects/blur/UnsharpMaskParams.h"
#include "effects/channels/ChannelMixerParams.h"
#include "effects/channels/GreyscaleParams.h"
#include "effects/channels/HSLParams.h"
#include "effects/colourmaps/ColourTableExplicitParams.h"
#include "effects/colourmaps/LumTableExplicitParams.h"
#include "effects/keys/ChromaKeyParams.h"
#include "effects/keys/MaskParams.h"
#include "effects/stylize/DiffuseGlowParams.h"
#include "effects/stylize/EmbossParams.h"

#include <Raster/DropShadowEffect.h>
#include <Raster/OuterGlowEffect.h>

#include <memory>
#include <vector>

// Builds the sets one after another and hands the caller a vector that owns them. Sets that need a
// setting are made in a local variable, changed and then moved in; the others are added just as
// their default constructors leave them. The function is inline so that several sources can
// include this header.
inline std::vector<std::unique_ptr<QuarnAV::CEffectParams>> EffectSets()
{
    using namespace QuarnAV::Effects;
    // Elements are held through the base class, so each keeps its own class behind the pointer,
    // and destroying the vector relies on CEffectParams having a virtual destructor.
    std::vector<std::unique_ptr<QuarnAV::CEffectParams>> sets;
    sets.push_back(std::make_unique<CColourTableExplicitParams>());
    sets.push_back(std::make_unique<CLumTableExplicitParams>());
    auto brightness = std::make_unique<CBrightnessParams>();
    brightness->SetBrightness(40);
    // A unique_ptr can't be copied, so it is moved, which leaves the local null. Any setting must
    // therefore be made before this line.
    sets.push_back(std::move(brightness));
    sets.push_back(std::make_unique<CContrastParams>());
    sets.push_back(std::make_unique<CBrightnessContrastParams>());
    sets.push_back(std::make_unique<CInvertParams>());
    sets.push_back(std::make_unique<CSolarizeParams>());
    sets.push_back(std::make_unique<CLevelsParams>());
    auto curves = std::make_unique<CCurvesParams>();
    // The positions rise from 0 to 1, and the values keep the curve off the straight diagonal: 0
    // maps to 0.1, 0.3 to 0.5 and 1 to 0.9. Both arrays must hold as many entries as the count of
    // 4 given to Set.
    const double xs[] = { 0.0, 0.3, 0.7, 1.0 };
    const double ys[] = { 0.1, 0.5, 0.6, 0.9 };
    Kernel::CSpline spline;
    spline.Set(xs, ys, 4);
    // Only Channel_1 is given this spline; the code sets no curve for another channel.
    curves->SetSpline(spline, CCurvesParams::Channel_1);
    sets.push_back(std::move(curves));
    sets.push_back(std::make_unique<CColourizeParams>());
    sets.push_back(std::make_unique<CGradientMapParams>());
    sets.push_back(std::make_unique<CThresholdParams>());
    sets.push_back(std::make_unique<CGaussianBlurParams>());
    sets.push_back(std::make_unique<CUnsharpMaskParams>());
    sets.push_back(std::make_unique<CChannelMixerParams>());
    sets.push_back(std::make_unique<CGreyscaleParams>());
    sets.push_back(std::make_unique<CHSLParams>());
    auto glow = std::make_unique<CDiffuseGlowParams>();
    // The three low bytes, 0x20, 0x40 and 0x80, all differ, so swapped components would give
    // another value.
    glow->SetColour(0x00204080);
    sets.push_back(std::move(glow));
    sets.push_back(std::make_unique<CEmbossParams>());
    auto key = std::make_unique<CChromaKeyParams>();
    key->SetFeather(1.5);
    sets.push_back(std::move(key));
    auto mask = std::make_unique<CMaskParams>();
    mask->SetChannel(QuarnAV::Channel_Alpha);
    sets.push_back(std::move(mask));
    sets.push_back(std::make_unique<CMosaicParams>());
    auto frame = std::make_unique<CFrameParams>();
    frame->SetFrameRect(Q2DDblRect(0.1, 0.9, 0.1, 0.9));
    sets.push_back(std::move(frame));
    // The layer effects are filled from the inside out: each effect is enabled before it goes into
    // the collection, and the collection is complete before it goes into the parameter set. Kept
    // in this order, the result doesn't depend on whether the setters copy what they are given.
    Raster::CLayerEffects effects;
    Raster::CDropShadowEffect shadow;
    shadow.SetEnabled(true);
    effects.SetEffect(shadow);
    Raster::COuterGlowEffect outerGlow;
    outerGlow.SetEnabled(true);
    effects.SetEffect(outerGlow);
    auto layers = std::make_unique<CLayerEffectsParams>();
    layers->SetLayerEffects(effects);
    sets.push_back(std::move(layers));
    return sets;
}
