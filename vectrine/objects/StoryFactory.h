// The program's own story factory: the text engine's, with the program's
// class identity for the stories it makes.
#pragma once

#include <Story/Factory.h>

class CStoryFactory : public Story::CFactory
{
    DECLARE_DYNAMIC(CStoryFactory)
public:
    CStoryFactory() = default;
    ~CStoryFactory() override = default;
};
