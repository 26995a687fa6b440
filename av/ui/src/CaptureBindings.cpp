/*
 * Binds capture settings on the option pages to the graph options and the capture manager. The
 * text helpers turn stored numbers into words, while the capture controls ask the manager which
 * devices exist, to enable a check box or to fill a combo whose choice UpdateGraph writes back.
 * The prefix edit takes another path: its text goes through the quick start page's GetPrefix and
 * SetPrefix, and typing is applied after a delay or when the edit loses focus.
 */
#include "AVUI/CaptureBindings.h"

#include "AVUI/CaptureOptionPages.h"
#include "AVUI/Module.h"
#include "AVUI/Translators.h"
#include "engine/formats/StandardVideoRender.h"
#include "export/capture/CaptureManager.h"
#include "export/dx/FourCC.h"
#include "export/options/GraphOptionIds.h"
#include "export/options/GraphOptions.h"

#include <Common/FileName.h>
#include <captureif.h>

#include "CapturePagesRes.h"
#include "QuarnAVUIURes.h"

namespace QuarnAV::UI {

namespace {

constexpr long kPrefixTypingDelay = 1000;

// Fetches the whole name list just to count it. Without a manager the answer is 0, the same as for
// no devices.
int DeviceCount(CCaptureManager* manager, bool video)
{
    if (!manager)
        return 0;
    CStringList names;
    if (video)
        manager->GetVideoCaptureDevices(names);
    else
        manager->GetAudioCaptureDevices(names);
    return static_cast<int>(names.GetCount());
}

} // namespace

// ---------------------------------------------------------------------------
// Enumeration texts

CString AnalogVideoStandardText(long value)
{
    return TextFromEnum(static_cast<QuarnAnalogVideoStandard>(value), 0);
}

CString ConnectorTypeText(long value)
{
    return TextFromEnum(static_cast<QuarnPhysicalConnectorType>(value), 0);
}

CString OutputStandardText(long value)
{
    return TextFromEnum(static_cast<QuarnAnalogVideoStandardOutput>(value), 0);
}

CString FourCCText(long value)
{
    return TextFromEnum(static_cast<QuarnFourCC>(value), IDS_AVUI_FOURCC_UNKNOWN);
}

// ---------------------------------------------------------------------------
// Capture switches and devices

CUpdateGraphControlCapture::CUpdateGraphControlCapture(CGraphOptionPage& page, UINT controlId, const GUID& option,
                                                       CCaptureManager* manager, bool video)
    : CUpdateGraphControlCheckBox(page, controlId, option), m_manager(manager), m_video(video)
{
}

// A caller can only ask for enabling: the box stays grey without a manager, during a DV capture or
// with no device of its kind.
void CUpdateGraphControlCapture::Enable(bool enable)
{
    const bool free = m_manager && !m_manager->IsCapturingDV() && DeviceCount(m_manager.Get(), m_video) > 0;
    CUpdateGraphControlCheckBox::Enable(enable && free);
}

CUpdateGraphControlCaptureFilterName::CUpdateGraphControlCaptureFilterName(CGraphOptionPage& page, UINT controlId,
                                                                           const GUID& option,
                                                                           CCaptureManager* manager, bool video)
    : CUpdateGraphControlComboString(page, controlId, option), m_manager(manager), m_video(video)
{
}

// Rebuilds the combo and m_values together, because the item data are indexes into m_values. False
// means there was nothing to list.
bool CUpdateGraphControlCaptureFilterName::FillList()
{
    m_combo.ResetContent();
    m_values.RemoveAll();
    if (!m_manager)
        return false;
    if (m_video)
        m_manager->GetVideoCaptureDevices(m_values);
    else
        m_manager->GetAudioCaptureDevices(m_values);
    if (m_values.IsEmpty())
        return false;
    int index = 0;
    for (POSITION at = m_values.GetHeadPosition(); at; ++index) {
        const int item = m_combo.AddString(m_values.GetNext(at));
        // A sorted combo may not keep the order of m_values, so the item carries its list index.
        // With devices B, A the sorted item 0 is A and holds 1, which UpdateGraph looks up as the
        // second entry.
        m_combo.SetItemData(item, static_cast<DWORD_PTR>(index));
    }
    CString current;
    CGraphOptions* options = Options();
    if (options)
        options->Get(m_option, current);
    const int found = current.IsEmpty() ? -1 : m_combo.FindStringExact(-1, current);
    // An unset or no longer listed device shows the first entry instead. Only the display changes
    // here; the option is written by UpdateGraph.
    m_combo.SetCurSel(found >= 0 ? found : 0);
    return true;
}

void CUpdateGraphControlCaptureFilterName::UpdateGraph()
{
    CGraphOptions* options = Options();
    const int item = m_combo.GetSafeHwnd() ? m_combo.GetCurSel() : -1;
    if (!options || item < 0)
        return;
    if (POSITION at = m_values.FindIndex(static_cast<INT_PTR>(m_combo.GetItemData(item))))
        options->Set(m_option, m_values.GetAt(at).GetString());
}

CString CUpdateGraphControlMediaId::FormatValue(long value)
{
    CString name = TextFromEnum(static_cast<QuarnOutputMediaId>(value), 0);
    CResourceScope scope;
    if (name.IsEmpty())
        name = ResourceString(IDS_AVUI_MEDIA_UNKNOWN);
    // The size depends on the output standard as well as the medium. Without a standard, or a
    // render entry for the pair, the bare name is the result.
    long standard = 0;
    CGraphOptions* options = Options();
    if (!options || options->Get(GO_OutputStandard, standard) < 0)
        return name;
    const tagVideoRender* render = GetStandardVideoRender(static_cast<QuarnAnalogVideoStandardOutput>(standard),
                                                          static_cast<QuarnOutputMediaId>(value));
    if (!render)
        return name;
    CString text;
    text.Format(ResourceString(IDS_AVUI_MEDIA_WITH_SIZE), name.GetString(), render->width, render->height);
    return text;
}

// ---------------------------------------------------------------------------
// The prefix

BEGIN_MESSAGE_MAP(CFileNameEdit, CEdit)
    ON_WM_CHAR()
END_MESSAGE_MAP()

void CFileNameEdit::OnChar(UINT character, UINT repeat, UINT flags)
{
    // Drops the keystroke before the edit sees it. Pasted text does not arrive as WM_CHAR, so it
    // is first judged when UpdateGraph hands it to SetPrefix.
    if (QCFileName::GetInvalidCharacters(false).Find(static_cast<wchar_t>(character)) >= 0)
        return;
    CEdit::OnChar(character, repeat, flags);
}

CUpdateCapturePrefix::CUpdateCapturePrefix(CCaptureAudioQuickStartPage& page, UINT controlId)
    : CUpdateGraphControl(page, controlId, GUID_NULL), m_quickStart(page)
{
}

void CUpdateCapturePrefix::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, m_id, m_edit);
}

void CUpdateCapturePrefix::UpdateControl()
{
    if (!m_edit.GetSafeHwnd())
        return;
    const CString prefix = m_quickStart.GetPrefix();
    CString shown;
    m_edit.GetWindowText(shown);
    // Rewriting equal text would move the caret and can raise EN_CHANGE, which would schedule
    // another update.
    if (shown != prefix)
        m_edit.SetWindowText(prefix);
    Enable(true);
}

void CUpdateCapturePrefix::UpdateGraph()
{
    if (!m_edit.GetSafeHwnd())
        return;
    CString typed;
    m_edit.GetWindowText(typed);
    if (m_quickStart.SetPrefix(typed))
        return;
    // Refused (or no list): the prefix in force stays, and shows again.
    if (typed != m_quickStart.GetPrefix()) {
        ::MessageBeep(MB_ICONWARNING);
        m_page.UpdateControl(*this);
    }
}

// Delays the update after EN_CHANGE so that a half-typed prefix is not applied at once; leaving
// the edit applies a pending one immediately. Returns 1 for a handled message, otherwise 0.
LRESULT CUpdateCapturePrefix::OnWindowProc(UINT message, WPARAM wParam, LPARAM)
{
    if (IsCommand(message, wParam, EN_CHANGE)) {
        m_page.Notify(kPrefixTypingDelay, this);
        return 1;
    }
    if (IsCommand(message, wParam, EN_KILLFOCUS) && m_page.IsUpdatePending()) {
        m_page.Refresh();
        return 1;
    }
    return 0;
}

void CUpdateCapturePrefix::Enable(bool enable)
{
    if (!m_edit.GetSafeHwnd())
        return;
    bool capturing = false;
    CGraphOptions* options = Options();
    // A recording state that cannot be read counts as not recording, so the edit stays usable.
    if (!options || options->Get(GO_Recording, capturing) < 0)
        capturing = false;
    m_edit.EnableWindow(enable && !capturing);
}

} // namespace QuarnAV::UI
