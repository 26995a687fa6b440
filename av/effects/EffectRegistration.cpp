// The effect sets the engine makes by name when it reads them from an archive:
// each under its literal type name and its short class name.
#include "effects/adjustments/BrightnessParams.h"
#include "effects/areas/FrameParams.h"
#include "effects/areas/LayerEffectsParams.h"
#include "effects/areas/MosaicParams.h"
#include "effects/keys/ChromaKeyParams.h"
#include "effects/keys/MaskParams.h"
#include "effects/stylize/DiffuseGlowParams.h"
#include "effects/stylize/EmbossParams.h"
#include "effects/adjustments/ContrastParams.h"
#include "effects/adjustments/BrightnessContrastParams.h"
#include "effects/adjustments/InvertParams.h"
#include "effects/adjustments/SolarizeParams.h"
#include "effects/adjustments/LevelsParams.h"
#include "effects/adjustments/CurvesParams.h"
#include "effects/adjustments/ColourizeParams.h"
#include "effects/adjustments/GradientMapParams.h"
#include "effects/adjustments/ThresholdParams.h"
#include "effects/blur/GaussianBlurParams.h"
#include "effects/blur/UnsharpMaskParams.h"
#include "effects/channels/ChannelMixerParams.h"
#include "effects/channels/GreyscaleParams.h"
#include "effects/channels/HSLParams.h"
#include "effects/colourmaps/ColourTableExplicitParams.h"
#include "effects/colourmaps/LumTableExplicitParams.h"
#include "engine/archive/PersistRef.h"

// These declarations stand at global scope, ahead of the templates that use them, and tie each
// class to the full name it is registered under. The strings include the word class and the
// namespaces, the form in which MSVC's typeid spells a class. Being literals, they do not follow
// when a class is renamed or moved: the string has to stay as it is for archives holding the old
// name to be matched. Each class here has its counterpart in the constructor of
// CEffectRegistration below.
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CColourTableExplicitParams,
                         "class QuarnAV::Effects::CColourTableExplicitParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CLumTableExplicitParams, "class QuarnAV::Effects::CLumTableExplicitParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CBrightnessParams, "class QuarnAV::Effects::CBrightnessParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CContrastParams, "class QuarnAV::Effects::CContrastParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CBrightnessContrastParams, "class QuarnAV::Effects::CBrightnessContrastParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CInvertParams, "class QuarnAV::Effects::CInvertParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CSolarizeParams, "class QuarnAV::Effects::CSolarizeParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CLevelsParams, "class QuarnAV::Effects::CLevelsParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CCurvesParams, "class QuarnAV::Effects::CCurvesParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CColourizeParams, "class QuarnAV::Effects::CColourizeParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CGradientMapParams, "class QuarnAV::Effects::CGradientMapParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CThresholdParams, "class QuarnAV::Effects::CThresholdParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CGaussianBlurParams, "class QuarnAV::Effects::CGaussianBlurParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CUnsharpMaskParams, "class QuarnAV::Effects::CUnsharpMaskParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CChannelMixerParams, "class QuarnAV::Effects::CChannelMixerParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CGreyscaleParams, "class QuarnAV::Effects::CGreyscaleParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CHSLParams, "class QuarnAV::Effects::CHSLParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CDiffuseGlowParams, "class QuarnAV::Effects::CDiffuseGlowParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CEmbossParams, "class QuarnAV::Effects::CEmbossParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CChromaKeyParams, "class QuarnAV::Effects::CChromaKeyParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CMaskParams, "class QuarnAV::Effects::CMaskParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CMosaicParams, "class QuarnAV::Effects::CMosaicParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CFrameParams, "class QuarnAV::Effects::CFrameParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Effects::CLayerEffectsParams, "class QuarnAV::Effects::CLayerEffectsParams")

namespace QuarnAV::Effects {

namespace {

// Registers one class under both of its names, so that neither can be forgotten for a single
// effect. T has to be given explicitly, as it cannot be deduced from a string.
template <class T>
void RegisterEffectClass(LPCSTR shortName)
{
    // Takes no name as argument: the name comes with T, so T needs its DECLARE_PERSIST_TYPENAME
    // line above.
    RegisterFactoryByTypeName<T>();
    // The compiler does not compare shortName with T; a mistyped name builds without complaint and
    // leaves the intended name unregistered. The short name has no namespace, so it must be unique
    // among all the classes registered this way.
    RegisterFactory<T>(shortName);
}

// Holds no data; it exists so that its constructor runs once, when the object at the end of the
// file is initialised.
struct CEffectRegistration
{
    // Runs during static initialisation, before main or while a DLL loads. The order relative to
    // static objects in other source files is not fixed, so their constructors must not count on
    // these names being there. An exception leaving this constructor in a program's start-up ends
    // the process.
    CEffectRegistration()
    {
        // A new effect needs three additions: the include of its header, its full name in the
        // declarations above, and a line here. The list follows the order of the declarations,
        // which makes a missing entry easy to spot.
        RegisterEffectClass<CColourTableExplicitParams>("CColourTableExplicitParams");
        RegisterEffectClass<CLumTableExplicitParams>("CLumTableExplicitParams");
        RegisterEffectClass<CBrightnessParams>("CBrightnessParams");
        RegisterEffectClass<CContrastParams>("CContrastParams");
        RegisterEffectClass<CBrightnessContrastParams>("CBrightnessContrastParams");
        RegisterEffectClass<CInvertParams>("CInvertParams");
        RegisterEffectClass<CSolarizeParams>("CSolarizeParams");
        RegisterEffectClass<CLevelsParams>("CLevelsParams");
        RegisterEffectClass<CCurvesParams>("CCurvesParams");
        RegisterEffectClass<CColourizeParams>("CColourizeParams");
        RegisterEffectClass<CGradientMapParams>("CGradientMapParams");
        RegisterEffectClass<CThresholdParams>("CThresholdParams");
        RegisterEffectClass<CGaussianBlurParams>("CGaussianBlurParams");
        RegisterEffectClass<CUnsharpMaskParams>("CUnsharpMaskParams");
        RegisterEffectClass<CChannelMixerParams>("CChannelMixerParams");
        RegisterEffectClass<CGreyscaleParams>("CGreyscaleParams");
        RegisterEffectClass<CHSLParams>("CHSLParams");
        RegisterEffectClass<CDiffuseGlowParams>("CDiffuseGlowParams");
        RegisterEffectClass<CEmbossParams>("CEmbossParams");
        RegisterEffectClass<CChromaKeyParams>("CChromaKeyParams");
        RegisterEffectClass<CMaskParams>("CMaskParams");
        RegisterEffectClass<CMosaicParams>("CMosaicParams");
        RegisterEffectClass<CFrameParams>("CFrameParams");
        RegisterEffectClass<CLayerEffectsParams>("CLayerEffectsParams");
    }
};

// Nothing refers to this object by name; its initialisation is its whole purpose, so it must not
// be removed as unused. If this file is linked from a static library, the linker takes it in just
// when something else in it is needed or whole-archive linking is asked for; otherwise none of the
// registrations happen.
const CEffectRegistration registration;

} // namespace

} // namespace QuarnAV::Effects
