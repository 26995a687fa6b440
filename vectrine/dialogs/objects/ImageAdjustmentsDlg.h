// Image Adjustments: the list of adjustments a picture applies to its
// bitmap, in order. Automatic levels and contrast (found from the picture)
// and brightness and contrast are added at the end; the selected entry is
// deleted. The picture changes only when the caller applies MakeList after OK.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <memory>
#include <vector>

class CFilterParams;
class CNewBitmapDo;

class CImageAdjustmentsDlg : public CAnsweredDialog
{
public:
    explicit CImageAdjustmentsDlg(const CNewBitmapDo& picture, CWnd* pParent = nullptr);
    ~CImageAdjustmentsDlg() override;

    // The list as a picture keeps it (the caller owns it): null for none,
    // the entry alone for one, else a composite of copies.
    CFilterParams* MakeList() const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }

protected:
    void OnControlsReady() override;
    afx_msg void OnAutoLevel();
    afx_msg void OnAutoContrast();
    afx_msg void OnBrightnessContrast();
    afx_msg void OnDelete();
    DECLARE_MESSAGE_MAP()

private:
    void AddAuto(bool contrast);
    void Add(CFilterParams* pEntry);
    void FillList();

    const CNewBitmapDo& m_picture;
    std::vector<std::unique_ptr<CFilterParams>> m_entries;
};
