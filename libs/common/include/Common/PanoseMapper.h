// Finds the installed font family that best stands in for a requested one,
// by its name and its PANOSE classification (family kind, serif style,
// weight, proportion, letterform), through fontconfig.
#pragma once

#include "CommonForward.h"

#include <afxstr.h>

#include <memory>
#include <vector>

class QCPanoseMapper
{
public:
    struct Request {
        CString family;  // may be empty or not installed
        BYTE panose[10] {};  // the ten PANOSE digits; 0 means any
        int weight { 0 };  // 100..900; 0: from the PANOSE weight
        bool italic { false };
    };

    static QCPanoseMapper& Instance();

    QCPanoseMapper();
    ~QCPanoseMapper();
    QCPanoseMapper(const QCPanoseMapper&) = delete;
    QCPanoseMapper& operator=(const QCPanoseMapper&) = delete;

    // Reads the font configuration; TRUE when it is available.
    BOOL Open();
    void Close();
    bool IsOpen() const;

    // The family to use; empty when the mapper is closed or no font is installed.
    CString MapFont(const Request& request);
    // Whether a family of exactly that name is installed.
    bool IsInstalled(LPCTSTR family);
    // The installed family the font configuration puts in place of a family
    // by name (the metric-compatible aliases: "Arial" is drawn with
    // "Liberation Sans" where that is installed); empty when the family is
    // itself installed, or when only the fallbacks every unknown name gets
    // would stand in.
    CString GetStandIn(LPCTSTR family);
    // The installed families, sorted without case, each once.
    std::vector<CString> GetInstalledFamilies();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
