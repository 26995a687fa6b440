/*
 * Keeps the choices for a PDF export between runs and turns them into a page list and print
 * settings. Two tables pair registry names with members, and loading and saving both walk them,
 * while passwords travel through a static store that lasts only as long as the process. The page
 * list depends on the page count and current page, so SetDocumentPages should run before
 * GetPageList whenever the document changes.
 */
#include "QuarnUiGdi/PublishPDFSettings.h"

#include "QuarnUiGdi/DocPrintInfo.h"

#include <Common/AppRegistry.h>

#include <vntext.h>

#include <algorithm>
#include <string>

namespace QuarnUiGdi {

namespace {

// The passwords of this run of the program: never written anywhere.
struct SessionPasswords {
    CString user, master;
    // Tells a saved empty password from none saved yet: until the first SaveSettings, LoadSettings
    // leaves the password members as they are.
    bool set { false };
};

SessionPasswords& Session()
{
    static SessionPasswords passwords;
    return passwords;
}

struct Switch {
    LPCTSTR name;
    bool PublishPDFSettings::*member;
};

// LoadSettings and SaveSettings share this table, so one entry covers both directions. Changing a
// name here orphans the value already stored under the old one.
constexpr Switch kSwitches[] = {
    { L"UserPasswordOn", &PublishPDFSettings::m_bUserPassword },
    { L"MasterPasswordOn", &PublishPDFSettings::m_bMasterPassword },
    { L"NoPrinting", &PublishPDFSettings::m_bNoPrinting },
    { L"NoModifying", &PublishPDFSettings::m_bNoModifying },
    { L"NoCopying", &PublishPDFSettings::m_bNoCopying },
    { L"NoAnnotations", &PublishPDFSettings::m_bNoAnnotations },
    { L"Linearise", &PublishPDFSettings::m_bLinearise },
    { L"SubsetFonts", &PublishPDFSettings::m_bSubsetFonts },
    { L"FitPage", &PublishPDFSettings::m_bFitPage },
    { L"FitWidth", &PublishPDFSettings::m_bFitWidth },
    { L"OpenAfter", &PublishPDFSettings::m_bOpenAfter },
    { L"Imposition", &PublishPDFSettings::m_bImposition },
    { L"HintsAsNotes", &PublishPDFSettings::m_bHintsAsNotes },
    { L"PageMarks", &PublishPDFSettings::m_bPageMarks },
    { L"Bleed", &PublishPDFSettings::m_bBleed },
    { L"RendererOn", &PublishPDFSettings::m_bRenderer },
};

struct Number {
    LPCTSTR name;
    int PublishPDFSettings::*member;
    // Both ends are allowed values. They are applied on loading only; SaveSettings writes the
    // member as it stands.
    int low, high;
};

constexpr Number kNumbers[] = {
    { L"Compatibility", &PublishPDFSettings::m_nCompatibility, 0, 4 },
    { L"SubsetLimit", &PublishPDFSettings::m_nSubsetLimit, 0, 100 },
    { L"BleedSize", &PublishPDFSettings::m_nBleed, 0, 72000 },
    { L"ColourMode", &PublishPDFSettings::m_nColourMode, 0, 3 },
    { L"Renderer", &PublishPDFSettings::m_nRenderer, 0, 2400 },
    { L"Range", &PublishPDFSettings::m_nRange, 0, 2 },
};

} // namespace

PublishPDFSettings::PublishPDFSettings(LPCTSTR section) : m_strSection(section ? section : L"PDF Settings") {}

void PublishPDFSettings::LoadSettings()
{
    const QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    for (const Switch& s : kSwitches)
        this->*s.member = registry.GetBool(m_strSection, s.name, this->*s.member);
    // A stored number outside its range moves to the nearer end, so a Compatibility of 9 in the
    // registry loads as 4.
    for (const Number& n : kNumbers)
        this->*n.member = std::clamp(registry.GetInt(m_strSection, n.name, this->*n.member), n.low, n.high);
    m_strPages = registry.GetString(m_strSection, L"Pages", m_strPages);
    m_strPath = registry.GetString(m_strSection, L"Path", m_strPath);
    if (Session().set) {
        m_strUserPassword = Session().user;
        m_strMasterPassword = Session().master;
    }
}

void PublishPDFSettings::SaveSettings() const
{
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    for (const Switch& s : kSwitches)
        registry.SetBool(m_strSection, s.name, this->*s.member);
    for (const Number& n : kNumbers)
        registry.SetInt(m_strSection, n.name, this->*n.member);
    registry.Set(m_strSection, L"Pages", m_strPages);
    registry.Set(m_strSection, L"Path", m_strPath);
    Session().user = m_strUserPassword;
    Session().master = m_strMasterPassword;
    Session().set = true;
}

// Converts the text to the Western code page and back. A character with no place there comes back
// different, so the comparison fails; an empty password passes.
bool PublishPDFSettings::CanHoldPassword(const CString& password)
{
    if (password.GetLength() > kMaxPassword)
        return false;
    const std::wstring text(static_cast<LPCWSTR>(password));
    return VnAnsiToWide(VnWideToAnsi(text)) == text;
}

bool PublishPDFSettings::CanHoldPasswords() const
{
    // For PDF/X the passwords are not looked at, whatever the switches say. Otherwise a password
    // counts only while its own switch is on, so unsuitable text behind a cleared switch does not
    // block the export.
    if (IsPDFX())
        return true;
    if (m_bUserPassword && !CanHoldPassword(m_strUserPassword))
        return false;
    return !m_bMasterPassword || CanHoldPassword(m_strMasterPassword);
}

// Keeps at least one page and a current page within 1 to the count, which GetPageList relies on
// when it indexes by page number. A count of 0 with page 7 becomes page 1 of 1.
void PublishPDFSettings::SetDocumentPages(int pageCount, int currentPage)
{
    m_nPageCount = std::max(pageCount, 1);
    m_nCurrentPage = std::clamp(currentPage, 1, m_nPageCount);
}

// Marks the wanted pages in a table indexed by page number, then reads it off in order. The result
// is therefore ascending and free of duplicates however the text was typed: "5, 2-3, 3" gives 2,
// 3, 5. Slot 0 is unused, hence the extra element.
std::vector<int> PublishPDFSettings::GetPageList() const
{
    std::vector<bool> wanted(static_cast<size_t>(m_nPageCount) + 1, false);
    if (m_nRange == RangeCurrent) {
        wanted[static_cast<size_t>(m_nCurrentPage)] = true;
    } else if (m_nRange == RangePages) {
        // "2-3, 5": numbers and spans, each clamped to the document.
        const std::wstring text(static_cast<LPCWSTR>(m_strPages));
        size_t at = 0;
        auto number = [&](int& value) {
            while (at < text.size() && text[at] == L' ')
                ++at;
            const size_t start = at;
            long long v = 0;
            while (at < text.size() && text[at] >= L'0' && text[at] <= L'9' && v < 100000)
                v = v * 10 + (text[at++] - L'0');
            value = static_cast<int>(v);
            return at > start;
        };
        while (at < text.size()) {
            int first = 0, last = 0;
            // Anything that does not start a number, such as a comma, is stepped over one
            // character at a time. The step is also what keeps the loop from standing still.
            if (!number(first)) {
                ++at;
                continue;
            }
            last = first;
            while (at < text.size() && text[at] == L' ')
                ++at;
            if (at < text.size() && text[at] == L'-') {
                ++at;
                // A span with no end runs to the last page: "4-" in a document of 6 pages gives 4,
                // 5, 6.
                if (!number(last))
                    last = m_nPageCount;
            }
            // A backward span such as "7-4" selects nothing, and neither does a page past the end,
            // so the list can come out empty.
            for (int n = std::max(first, 1); n <= std::min(last, m_nPageCount); ++n)
                wanted[static_cast<size_t>(n)] = true;
        }
    } else {
        std::fill(wanted.begin() + 1, wanted.end(), true);
    }
    std::vector<int> pages;
    for (int n = 1; n <= m_nPageCount; ++n)
        if (wanted[static_cast<size_t>(n)])
            pages.push_back(n);
    return pages;
}

// Separations are turned off and the range is set to all pages here, whatever the given object
// held. With imposition on, its scale and best fit are left as the caller set them.
void PublishPDFSettings::PreparePrintInfo(CDocPrintInfo& info) const
{
    info.SetPrintMarks(m_bPageMarks);
    info.SetSeparations(false);
    info.SetRange(DocPrint::RangeAll);
    // Without imposition each page is its own sheet at its own size.
    if (!m_bImposition) {
        info.SetScale(100);
        info.SetBestFit(false);
    }
}

} // namespace QuarnUiGdi
