#include "dialogs/objects/ImageAdjustmentsDlg.h"

#include "Vectrine/TextPictureCmdsRes.h"
#include "model/objects/pictures/NewBitmapDo.h"

#include <Common/ResString.h>
#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <Raster/BrightnessContrastParams.h>
#include <Raster/CompositeFilterParams.h>
#include <Raster/LevelsEffect.h>
#include <Raster/LevelsParams.h>

#include <cwchar>

namespace {

constexpr int kAdjustLimit = 100;

CString EntryText(const CFilterParams& entry)
{
    CString text;
    switch (entry.GetType()) {
    case CFilterParams::TypeLevels: return QCResString(IDS_ADJUST_LEVELS);
    case CFilterParams::TypeBrightnessContrast: {
        const auto& values = static_cast<const CBrightnessContrastParams&>(entry);
        text.Format(QCResString(IDS_ADJUST_BRIGHTNESS_CONTRAST), values.GetBrightness(), values.GetContrast());
        return text;
    }
    default: return QCResString(IDS_ADJUST_OTHER);
    }
}

// A whole number from -100 to 100, or false.
bool ReadAdjustment(const CString& text, int& value)
{
    const CString trimmed = CString(text).Trim();
    wchar_t* end = nullptr;
    const long read = std::wcstol(trimmed.GetString(), &end, 10);
    if (trimmed.IsEmpty() || end == nullptr || *end != L'\0' || read < -kAdjustLimit || read > kAdjustLimit)
        return false;
    value = static_cast<int>(read);
    return true;
}

} // namespace

BEGIN_MESSAGE_MAP(CImageAdjustmentsDlg, CAnsweredDialog)
    ON_BN_CLICKED(IDC_ADJUST_AUTO_LEVEL, &CImageAdjustmentsDlg::OnAutoLevel)
    ON_BN_CLICKED(IDC_ADJUST_AUTO_CONTRAST, &CImageAdjustmentsDlg::OnAutoContrast)
    ON_BN_CLICKED(IDC_ADJUST_BRIGHTNESS_CONTRAST, &CImageAdjustmentsDlg::OnBrightnessContrast)
    ON_BN_CLICKED(IDC_ADJUST_DELETE, &CImageAdjustmentsDlg::OnDelete)
END_MESSAGE_MAP()

CImageAdjustmentsDlg::CImageAdjustmentsDlg(const CNewBitmapDo& picture, CWnd* pParent)
    : CAnsweredDialog(IDD_IMAGE_ADJUSTMENTS, pParent), m_picture(picture)
{
    const CFilterParams* pPresent = picture.GetAdjustments();
    if (pPresent == nullptr)
        return;
    if (!pPresent->IsComposite()) {
        m_entries.emplace_back(pPresent->Clone());
        return;
    }
    const auto& list = static_cast<const CCompositeFilterParams&>(*pPresent);
    for (int i = 0; i < list.GetCount(); ++i)
        m_entries.emplace_back(list.GetAt(i)->Clone());
}

CImageAdjustmentsDlg::~CImageAdjustmentsDlg() = default;

void CImageAdjustmentsDlg::OnControlsReady()
{
    SetDlgItemText(IDC_ADJUST_BRIGHTNESS, L"0");
    SetDlgItemText(IDC_ADJUST_CONTRAST, L"0");
    FillList();
}

// The list is talked to by messages: the window the dialog hands out is a
// plain window object.
void CImageAdjustmentsDlg::FillList()
{
    SendDlgItemMessage(IDC_ADJUST_LIST, LB_RESETCONTENT, 0, 0);
    for (const auto& entry : m_entries) {
        const CString text = EntryText(*entry);
        SendDlgItemMessage(IDC_ADJUST_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
    }
}

void CImageAdjustmentsDlg::Add(CFilterParams* pEntry)
{
    m_entries.emplace_back(pEntry);
    FillList();
    SendDlgItemMessage(IDC_ADJUST_LIST, LB_SETCURSEL, m_entries.size() - 1, 0);
}

void CImageAdjustmentsDlg::AddAuto(bool contrast)
{
    const QuarnGDI::BitmapResource* pResource = m_picture.GetBitmapResource();
    const QuarnGDI::CLtBitmap* pBitmap = pResource != nullptr ? pResource->GetBitmap() : nullptr;
    if (pBitmap == nullptr)
        return;
    CLevelsEffect levels;
    if (contrast ? levels.AutoContrast(*pBitmap) : levels.AutoLevels(*pBitmap))
        Add(levels.MakeParams());
}

void CImageAdjustmentsDlg::OnAutoLevel() { AddAuto(false); }

void CImageAdjustmentsDlg::OnAutoContrast() { AddAuto(true); }

void CImageAdjustmentsDlg::OnBrightnessContrast()
{
    CString brightnessText, contrastText;
    GetDlgItemText(IDC_ADJUST_BRIGHTNESS, brightnessText);
    GetDlgItemText(IDC_ADJUST_CONTRAST, contrastText);
    int brightness = 0, contrast = 0;
    if (!ReadAdjustment(brightnessText, brightness) || !ReadAdjustment(contrastText, contrast)) {
        AfxMessageBox(QCResString(IDS_ADJUST_BAD_VALUE), MB_ICONEXCLAMATION);
        return;
    }
    Add(new CBrightnessContrastParams(brightness, contrast));
}

void CImageAdjustmentsDlg::OnDelete()
{
    const auto chosen = static_cast<int>(SendDlgItemMessage(IDC_ADJUST_LIST, LB_GETCURSEL, 0, 0));
    if (chosen < 0 || chosen >= GetCount())
        return;
    m_entries.erase(m_entries.begin() + chosen);
    FillList();
    if (GetCount() > 0)
        SendDlgItemMessage(IDC_ADJUST_LIST, LB_SETCURSEL, std::min(chosen, GetCount() - 1), 0);
}

CFilterParams* CImageAdjustmentsDlg::MakeList() const
{
    if (m_entries.empty())
        return nullptr;
    if (m_entries.size() == 1)
        return m_entries.front()->Clone();
    auto* pList = new CCompositeFilterParams;
    for (const auto& entry : m_entries)
        pList->Add(entry->Clone());
    return pList;
}
