// Framework strings in test failure messages, as UTF-8 in quotes.
#pragma once

#include <afx.h>

#include <ostream>

void PrintTo(const CStringW& text, std::ostream* os);
void PrintTo(const CStringA& text, std::ostream* os);
