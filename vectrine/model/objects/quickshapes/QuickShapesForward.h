// Forward declarations of the QuickShape classes, for headers that only pass
// them around.
#pragma once

class CQShapeDo;
class CQsGroup1Do;
class CQsGroup2Do;
class CQsGroup3Do;
class CQuickShapeInfo;
class CQuickShapeFile;
