// Wizard files: drawings whose "Database" stream holds the questions (the
// fields) and the template's values and answers (records 0 and 1).
#pragma once

#include <afx.h>

#include <memory>

class CDatabase;

// The questions of the file. None when the file or its "Database" stream
// cannot be opened; a damaged stream raises the archive's exception.
std::unique_ptr<CDatabase> ReadWizardQuestions(LPCTSTR path);
// Writes the database as the file's "Database" stream in a new file.
void WriteWizardQuestions(LPCTSTR path, const CDatabase& questions);
