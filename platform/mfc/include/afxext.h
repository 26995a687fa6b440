// Framework extensions: control bars.
#pragma once
#include "afxwin.h"
#include "afxbars.h"
#include "afxcmn.h"
#include "afxsplitter.h"
