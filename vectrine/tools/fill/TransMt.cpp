#include "tools/fill/TransMt.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CTransMt, CBaseMt)

void CTransMt::SetLevel(int level) { m_nLevel = std::clamp(level, 0, 255); }
