// One set of every transition class with settings away from the defaults, for
// the seeds of the transition-set fuzz target.
#pragma once

#include "effects/transitions/3DBlindsParams.h"
#include "effects/transitions/3DSwapParams.h"
#include "effects/transitions/BandsParams.h"
#include "effects/transitions/BlindsParams.h"
#include "effects/transitions/BlurFadeParams.h"
#include "effects/transitions/CheckerBoardParams.h"
#include "effects/transitions/ClockWipeParams.h"
#include "effects/transitions/ColourFadeParams.h"
#include "effects/transitions/FlipParams.h"
#include "effects/transitions/FlyInOutParams.h"
#include "effects/transitions/IrisParams.h"
#include "effects/transitions/LinearWipeParams.h"
#include "effects/transitions/CrossZoomParams.h"
#include "effects/transitions/PushParams.h"
#include "effects/transitions/SlideParams.h"
#include "effects/transitions/SpinParams.h"
#include "effects/transitions/SpiralParams.h"
#include "effects/transitions/SqueezeParams.h"
#include "effects/transitions/RandomBlocksParams.h"
#include "effects/transitions/SpiralBlocksParams.h"
#include "effects/transitions/XFadeParams.h"
#include "effects/transitions/ZigZagBlocksParams.h"

#include <memory>
#include <vector>

// Builds the list of transition sets that the seed maker stores, one file per entry. Classes with
// settings of interest are made as a typed local, changed and then moved into the list; the others
// go in straight from their constructor. A last loop gives all of them the same progress. The
// order matters to the file names: the checkerboard is entry 1 and becomes transition-seed-1, so
// new classes are best added at the end.
inline std::vector<std::unique_ptr<QuarnAV::CCompositorParams>> TransitionSets()
{
    using namespace QuarnAV::Compositors;
    std::vector<std::unique_ptr<QuarnAV::CCompositorParams>> sets;
    sets.push_back(std::make_unique<CXFadeParams>());
    auto checker = std::make_unique<CCheckerBoardParams>();
    checker->SetDirection(2);
    checker->SetFeather(3);
    // The move empties the local pointer, so settings have to be made before this line; the same
    // holds for each block below.
    sets.push_back(std::move(checker));
    auto random = std::make_unique<CRandomBlocksParams>();
    random->SetColumns(5);
    random->SetRows(4);
    sets.push_back(std::move(random));
    sets.push_back(std::make_unique<CSpiralBlocksParams>());
    sets.push_back(std::make_unique<CZigZagBlocksParams>());
    auto bands = std::make_unique<CBandsParams>();
    // A fractional count, so storing it as a whole number would lose the half.
    bands->SetBandCount(2.5);
    bands->SetAngle(0.4);
    sets.push_back(std::move(bands));
    auto blinds = std::make_unique<CBlindsParams>();
    blinds->SetBlindCount(3);
    blinds->SetFeather(1.5);
    sets.push_back(std::move(blinds));
    sets.push_back(std::make_unique<CBlurFadeParams>());
    auto colour = std::make_unique<CColourFadeParams>();
    // All four bytes of the colour differ, so a change in their order alters the value.
    colour->SetColour(0x80FF2040);
    sets.push_back(std::move(colour));
    auto zoom = std::make_unique<CCrossZoomParams>();
    zoom->SetAlignmentDst(3);
    sets.push_back(std::move(zoom));
    sets.push_back(std::make_unique<CPushParams>());
    sets.push_back(std::make_unique<CSlideParams>());
    auto spin = std::make_unique<CSpinParams>();
    spin->SetRevolutions(2);
    sets.push_back(std::move(spin));
    sets.push_back(std::make_unique<CSpiralParams>());
    sets.push_back(std::make_unique<CSqueezeParams>());
    auto clock = std::make_unique<CClockWipeParams>();
    clock->SetClockwise(true);
    sets.push_back(std::move(clock));
    auto linear = std::make_unique<CLinearWipeParams>();
    linear->SetAngle(2.2);
    sets.push_back(std::move(linear));
    auto iris = std::make_unique<CIrisParams>();
    iris->SetShape(1);
    // Unequal repeats, 3 across and 2 down, so that swapping the two fields on the way in or out
    // would be noticed.
    iris->SetRepeatX(3);
    iris->SetRepeatY(2);
    sets.push_back(std::move(iris));
    auto blinds3D = std::make_unique<C3DBlindsParams>();
    blinds3D->SetBlindCount(4);
    blinds3D->SetStagger(0.5);
    blinds3D->SetDirection(1);
    sets.push_back(std::move(blinds3D));
    sets.push_back(std::make_unique<C3DSwapParams>());
    sets.push_back(std::make_unique<CFlipParams>());
    auto fly = std::make_unique<CFlyInOutParams>();
    fly->SetPositionX(0.5);
    fly->SetDirection(1);
    sets.push_back(std::move(fly));
    // Runs after the last push, so it reaches every entry. For a class pushed without settings,
    // such as the cross-fade, this is the one value set here. The fuzz target sets progress values
    // of its own before it runs an operation.
    for (auto& set : sets)
        set->SetProgress(0.4);
    return sets;
}
