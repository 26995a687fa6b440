// Makes the stories of a root. A program derives its own factory to give its
// stories their own identity.
#pragma once

#include "StoryForward.h"

#include <afx.h>

namespace Story {

class CFactory : public CObject
{
    DECLARE_DYNAMIC(CFactory)
public:
    CFactory() = default;
    ~CFactory() override = default;
};

} // namespace Story
