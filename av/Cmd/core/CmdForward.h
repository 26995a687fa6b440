// Forward declarations of the processing graph, for headers that pass its parts around.
#pragma once

namespace QuarnAV {
enum class CmdResult : int;
namespace Cmd {
class CCmd;
class CPin;
class CCompPin;
class CInternalPin;
class CComposite;
class CConfig;
class CData;
class CDataCache;
class CCmdMemento;
class CCmdMementos;
class CDuplicateCmd;
} // namespace Cmd
} // namespace QuarnAV
