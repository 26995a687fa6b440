// The QuickShape tool's kinds, one accessor each, in the tool's order (its
// kind numbers 0 to 30 are the library's kinds 2 to 32).
#pragma once
#include "Q2DQuickShapeKind.h"

// The library's kinds 0 and 1.
const Q2DQuickShapeKind &Q2DQsRoundedRectangleKind();
// Takes no handles: it is the rounded rectangle's outline with radii of half the width and half
// the height, so four quarter cubics meet.
const Q2DQuickShapeKind &Q2DQsOvalKind();

const Q2DQuickShapeKind &Q2DQsRectangleKind();  // 0
// Unlike the oval, this one reads two angle handles and can leave out a sector.
const Q2DQuickShapeKind &Q2DQsEllipseKind();  // 1
const Q2DQuickShapeKind &Q2DQsPolygonKind();  // 2
const Q2DQuickShapeKind &Q2DQsArrowKind();  // 3
// Reads the same three handles as the single arrow, but measures each head against half the
// height.
const Q2DQuickShapeKind &Q2DQsDoubleArrowKind();  // 4
const Q2DQuickShapeKind &Q2DQsStarKind();  // 5
const Q2DQuickShapeKind &Q2DQsSpiralKind();  // 6
const Q2DQuickShapeKind &Q2DQsZigZagKind();  // 7
const Q2DQuickShapeKind &Q2DQsWaveKind();  // 8
const Q2DQuickShapeKind &Q2DQsFaceKind();  // 9
const Q2DQuickShapeKind &Q2DQsDonutKind();  // 10
// Closed, yet built with fillShows false.
const Q2DQuickShapeKind &Q2DQsGridKind();  // 11
// Built with both closed and fillShows false.
const Q2DQuickShapeKind &Q2DQsCombKind();  // 12
const Q2DQuickShapeKind &Q2DQsHeartKind();  // 13
const Q2DQuickShapeKind &Q2DQsClockKind();  // 14
const Q2DQuickShapeKind &Q2DQsCubeKind();  // 15
const Q2DQuickShapeKind &Q2DQsCylinderKind();  // 16
const Q2DQuickShapeKind &Q2DQsCornerKind();  // 17
const Q2DQuickShapeKind &Q2DQsTeeKind();  // 18
const Q2DQuickShapeKind &Q2DQsCrossKind();  // 19
const Q2DQuickShapeKind &Q2DQsSpeechKind();  // 20
const Q2DQuickShapeKind &Q2DQsThoughtKind();  // 21
const Q2DQuickShapeKind &Q2DQsThermoKind();  // 22
const Q2DQuickShapeKind &Q2DQsMoonKind();  // 23
// Its second handle is read raw through GetValue, so a value outside the table falls to the
// default pattern.
const Q2DQuickShapeKind &Q2DQsGrillKind();  // 24
const Q2DQuickShapeKind &Q2DQsWebKind();  // 25
const Q2DQuickShapeKind &Q2DQsTearKind();  // 26
// Shares MakeBulgeCurve with the thought balloon, so a change there alters both.
const Q2DQuickShapeKind &Q2DQsCloudKind();  // 27
const Q2DQuickShapeKind &Q2DQsChevronKind();  // 28
const Q2DQuickShapeKind &Q2DQsBadgeKind();  // 29
const Q2DQuickShapeKind &Q2DQsPetalKind();  // 30
