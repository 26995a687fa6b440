// The spot-colour palettes shipped in the installation's palette folder.
// Each file "*.ppl" of the folder is one palette, UTF-8 text, a line each:
//
//     # comments start with '#' or ';'
//     Title=PANTONE Solid Coated          (optional; else the file's name)
//     PANTONE 100 C    #F6EB61            a name, then #RRGGBB
//     PANTONE Yellow C 254 221 0          or a name, then red green blue
//
// Lines that are neither are skipped. No folder gives an empty set.
#pragma once

#include "CommonForward.h"

#include <afxstr.h>

#include <string_view>
#include <vector>

class QCPantonePalettes
{
public:
    struct Colour {
        CString name;
        COLORREF rgb { 0 };
    };
    struct Palette {
        CString name;
        std::vector<Colour> colours;
    };

    static QCPantonePalettes& Instance();

    // Loads the instance from the folder's palettes at start-up; returns
    // how many were loaded.
    static int CreateFromDirectory(LPCTSTR folder);

    int LoadFolder(LPCTSTR folder);
    void RemoveAll() { m_palettes.clear(); }
    int GetCount() const { return static_cast<int>(m_palettes.size()); }
    const Palette& GetAt(int index) const { return m_palettes[static_cast<size_t>(index)]; }
    // A colour by name, without case, from the first palette that has it.
    bool Find(LPCTSTR name, COLORREF& rgb) const;

    // One file's text; false when it holds no colour.
    static bool Parse(std::string_view text, Palette& palette);

private:
    QCPantonePalettes() = default;

    std::vector<Palette> m_palettes;
};
