// A colour table kept in a palette file of the user's palettes folder (the
// folder the value "PalettesDir" under "Directories" names).
#pragma once

#include "model/colour/ColourTableVn.h"

#include <Common/FileName.h>

class CColourTableVnUser : public CColourTableVn
{
public:
    // The palette file's own name; a name that would lead out of the
    // palettes folder gives a table with no file.
    explicit CColourTableVnUser(LPCTSTR fileName);

    const QCFileName& GetPath() const { return m_path; }

    // False when the file cannot be opened; the table is then as it was. A
    // file that opens but cannot be read (damaged, cut short, from a newer
    // version) gives the default table, is named in one message and is
    // kept as it is until the next save sets it aside; false too.
    bool LoadFromFile();
    // A file found unreadable is first set aside under a new name; false
    // when that or the writing fails (the file is then as it was).
    bool SaveToFile();

    // The palette form from a file open for reading: false, and the table
    // as it was, when the bytes are not a palette.
    bool ReadFrom(CFile& file);

private:
    QCFileName m_path;
};
