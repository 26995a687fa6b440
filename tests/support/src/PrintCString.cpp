/*
 * GoogleTest picks these overloads by argument type; only wide text needs converting.
 */
#include <TestSupport/PrintCString.h>

#include <vntext.h>

void PrintTo(const CStringW& text, std::ostream* os)
{
    *os << '"' << VnWideToUtf8(text.GetString()) << '"';
}

void PrintTo(const CStringA& text, std::ostream* os)
{
    *os << '"' << text.GetString() << '"';
}
