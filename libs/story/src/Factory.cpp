#include "Story/Factory.h"

namespace Story {

IMPLEMENT_DYNAMIC(CFactory, CObject)

} // namespace Story
