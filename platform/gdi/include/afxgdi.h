// The framework's drawing classes: CGdiObject and its kinds, and CDC.
// The window layer's afxwin.h includes this header.
#pragma once
#include "afxgdiobj.h"
#include "afxdc.h"
