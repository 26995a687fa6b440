/*
 * Gives the story factory the runtime class that MFC's type checks use.
 */
#include "objects/StoryFactory.h"

using Story::CFactory;
IMPLEMENT_DYNAMIC(CStoryFactory, CFactory)
