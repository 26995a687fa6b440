/*
 * Gives the brush category class its MFC archive identity, schema 10.
 */
#include "model/tables/brushes/StrokeGroup_App.h"

#include <afx.h>

IMPLEMENT_SERIAL(StrokeGroup_App, QCCryptoGroup_AppParent, VERSIONABLE_SCHEMA | 10)

StrokeGroup_App::~StrokeGroup_App() = default;
