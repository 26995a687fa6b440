// The base of the filters over the Photo CD library.
#pragma once

#include "importexport/filters/Filter.h"

class CFilterKodak : public CFilter
{
};
