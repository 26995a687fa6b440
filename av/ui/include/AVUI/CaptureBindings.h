// The bindings of the capture option pages: the capture switches, the
// device lists of the capture manager, enumeration values shown by their
// texts, the output medium with its frame size, and the file-name prefix,
// which belongs to the host's list of captured files rather than to an
// option.
#pragma once

#include "AVUI/GraphControls.h"

#include <Kernel/Ptr.h>

namespace QuarnAV {
class CCaptureManager;
}

namespace QuarnAV::UI {

class CCaptureAudioQuickStartPage;

// Enabled only while the manager lists a device of the kind and does not
// capture from a DV device (which delivers both kinds at once).
class CUpdateGraphControlCapture : public CUpdateGraphControlCheckBox
{
public:
    CUpdateGraphControlCapture(CGraphOptionPage& page, UINT controlId, const GUID& option, CCaptureManager* manager,
                               bool video);
    void Enable(bool enable) override;

private:
    Kernel::CPtr<CCaptureManager> m_manager;
    bool m_video;
};

// The manager's capture devices of one kind; the option names the chosen one.
class CUpdateGraphControlCaptureFilterName : public CUpdateGraphControlComboString
{
public:
    CUpdateGraphControlCaptureFilterName(CGraphOptionPage& page, UINT controlId, const GUID& option,
                                         CCaptureManager* manager, bool video);
    bool FillList() override;
    void UpdateGraph() override;

private:
    Kernel::CPtr<CCaptureManager> m_manager;
    bool m_video;
};

// A number option whose values read as the texts of an enumeration.
class CUpdateGraphControlComboLongFromEnum : public CUpdateGraphControlComboLong
{
public:
    using Formatter = CString (*)(long value);
    CUpdateGraphControlComboLongFromEnum(CGraphOptionPage& page, UINT controlId, const GUID& option,
                                         Formatter format)
        : CUpdateGraphControlComboLong(page, controlId, option), m_format(format)
    {
    }
    CString FormatValue(long value) override { return m_format(value); }

private:
    Formatter m_format;
};

// The output medium, with the frame size the chosen standard gives it.
class CUpdateGraphControlMediaId : public CUpdateGraphControlComboLong
{
public:
    using CUpdateGraphControlComboLong::CUpdateGraphControlComboLong;
    CString FormatValue(long value) override;
};

// An edit that swallows typed characters no file name may hold.
class CFileNameEdit : public CEdit
{
protected:
    afx_msg void OnChar(UINT character, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()
};

// The prefix of the capture files. Typing, pasting and setting the text all
// end in the page's SetPrefix, which refuses a prefix that could name a file
// outside the capture folder; the edit then shows the prefix in force again.
class CUpdateCapturePrefix : public CUpdateGraphControl
{
public:
    CUpdateCapturePrefix(CCaptureAudioQuickStartPage& page, UINT controlId);
    void DoDataExchange(CDataExchange* pDX) override;
    void UpdateControl() override;
    void UpdateGraph() override;
    LRESULT OnWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Enable(bool enable) override;
    CEdit& GetEdit() { return m_edit; }

private:
    CCaptureAudioQuickStartPage& m_quickStart;
    CFileNameEdit m_edit;
};

// The texts of the enumerations the capture pages show.
CString AnalogVideoStandardText(long value);
CString ConnectorTypeText(long value);
CString OutputStandardText(long value);
CString FourCCText(long value);

} // namespace QuarnAV::UI
