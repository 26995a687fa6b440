// The docking library's classes, for headers that only pass them on.
#pragma once

namespace QUI::Dock {
class Farm;
class LimitFarm;
class Field;
class Paddock;
class Shed;
class LimitShed;
class Pane;
class LimitPane;
class Renderer;
class Frame;
} // namespace QUI::Dock
