// Framework extensions: control bars.
#pragma once
#include "afxwin.h"
#include "afxbars.h"
#include "afxsplitter.h"
