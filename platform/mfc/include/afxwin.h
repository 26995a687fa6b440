// The framework's window half: command targets and message maps, windows,
// menus, threads and the application, documents, views, frames and device
// contexts. Includes the non-window half (afx.h).
#pragma once
#include <afx.h>
#include "afxres.h"
#include "afxcmd.h"
#include "afxwnd.h"
// Device contexts and GDI objects: the drawing layer's.
#include "afxgdi.h"
#include "afxctl.h"
#include "afxthread.h"
#include "afxdocview.h"
#include "afxframe.h"
#include "afxdialog.h"
#include "afxdlgs.h"
