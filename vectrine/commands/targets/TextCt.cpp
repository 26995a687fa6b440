/*
 * Defines the MFC run-time class record of CTextCt, based on CBaseCt.
 */
#include "commands/targets/TextCt.h"

IMPLEMENT_DYNAMIC(CTextCt, CBaseCt)
