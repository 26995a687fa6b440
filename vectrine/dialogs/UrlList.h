// The web addresses typed into URL boxes, remembered for the whole program
// and across runs: one list shared by every URL box, kept in the registry
// under "URLs" as "URL 0", "URL 1" ... in list order.
#pragma once

#include <afxcoll.h>

class CUrlList : public CStringList
{
public:
    static CUrlList& Instance();

    // Reads the stored addresses, only while the list is empty, up to the
    // first number that is missing (or not text).
    void Load();
    // Writes every address under its number; values numbered past the list
    // are left as they were.
    void Save() const;
    // Appends the address when the list holds no equal one (case counts).
    bool Remember(const CString& url);

private:
    CUrlList() : CStringList(10) {}
};
