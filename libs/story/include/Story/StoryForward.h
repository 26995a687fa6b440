// Forward declarations of the text engine.
#pragma once

namespace Story {
class CFactory;
class CFontMap;
class CRoot;
class CUnit;
}
