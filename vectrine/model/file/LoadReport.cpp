/*
 * Collects string resource IDs for problems met while loading and turns them into one message. A
 * CCollect makes its report the thread's current one, so Note reaches it without being handed a
 * report.
 */
#include "model/file/LoadReport.h"

#include "Vectrine/DocFileRes.h"

#include <Common/ResString.h>

#include <afxwin.h>

#include <algorithm>

namespace {
thread_local CLoadReport* t_current = nullptr;
}

CLoadReport::CCollect::CCollect(CLoadReport& report) : m_previous(t_current) { t_current = &report; }

// Putting the previous report back lets collectors nest, provided they end in reverse order.
CLoadReport::CCollect::~CCollect() { t_current = m_previous; }

void CLoadReport::Note(UINT textId)
{
    if (t_current != nullptr)
        t_current->Add(textId);
}

void CLoadReport::Add(UINT textId)
{
    if (std::find(m_entries.begin(), m_entries.end(), textId) == m_entries.end())
        m_entries.push_back(textId);
}

CString CLoadReport::GetText(LPCTSTR fileName) const
{
    CString text;
    text.Format(QCResString(IDS_LOAD_REPORT), fileName ? fileName : L"");
    for (UINT id : m_entries)
        text += L"\n - " + QCResString(id);
    return text;
}

void CLoadReport::Show(LPCTSTR fileName)
{
    if (IsEmpty())
        return;
    AfxMessageBox(GetText(fileName), MB_OK | MB_ICONINFORMATION);
}
