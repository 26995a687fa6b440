// Forward declarations of the text engine.
#pragma once

namespace Story {
class CAtt;
class CColorAtt;
class CColumn;
class CExporter;
class CFactory;
class CFieldExpander;
class CFontMap;
class CFrame;
class CGlyphAtts;
class CGlyphAttsDelta;
class CImporter;
class CLayout;
class CParaAtts;
class CParaAttsDelta;
class CEventRouter;
class CRoot;
class CSelection;
class CTabStops;
class CTabStopsDelta;
// Keep the same class or struct key as in the definition: under the Microsoft ABI the key enters
// mangled names, so a mismatch can break linking.
struct CTabStop;
class CStory;
class CUnit;
struct CLine;
struct CLogPos;
}
