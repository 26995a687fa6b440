/*
 * Defines the MFC runtime class data that the header's DECLARE macros require.
 */
#include "TestCommands.h"

namespace CmdTest {
IMPLEMENT_DYNAMIC(IntData, CData)
IMPLEMENT_DYNAMIC(OtherData, CData)
IMPLEMENT_SERIAL(Source, CCmd, 10)
IMPLEMENT_SERIAL(Sum, CCmd, 10)
IMPLEMENT_SERIAL(Pass, CCmd, 10)
IMPLEMENT_SERIAL(Sink, CCmd, 10)
} // namespace CmdTest
