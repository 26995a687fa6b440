// The program's side of the plotter plug-in.
#pragma once

#define IDS_PLOTTER_LIBRARY_MISSING 4958
