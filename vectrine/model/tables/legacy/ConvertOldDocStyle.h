// The document set-up of older documents as the current document model:
// sheet and margins in document units, facing pages and the document kind.
#pragma once

#include <afx.h>

#include <memory>

class CDocStyle;
class CVnDocModel;

// A new model, the caller's.
CVnDocModel* ConvertOldDocStyle(const CDocStyle& style);
// Reads an older document style object and replaces the model with its
// conversion.
void ReadOldDocStyle(CArchive& ar, std::unique_ptr<CVnDocModel>& model);
