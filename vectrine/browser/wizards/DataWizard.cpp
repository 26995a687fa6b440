/*
 * Runs a wizard whose questions come from a database file, where a field's type code picks the
 * page that asks it. The user walks down a catalogue of registry keys and folders, LoadQuestions
 * reads a wizard file, and SetQuestion maps the question number to a first field and a field
 * count. GetPageTemplate turns that position into a dialog id, which CDataWzPage returns to the
 * framework from Next and Back. Temporary files made along the way belong to the wizard and are
 * deleted by its destructor.
 */
#include "browser/wizards/DataWizard.h"

#include "browser/wizards/WizardFile.h"
#include "model/file/FileCompressor.h"

#include <Common/AppRegistry.h>

#include <QuarnGDI/fills/Fill.h>
#include "dialogs/BitmapPane.h"
#include "importexport/VectrineDataSource.h"
#include "importexport/export/PreviewImage.h"
#include "model/pictures/EnhMetafile.h"
#include "model/selection/Selection.h"
#include "Vectrine/WizardsRes.h"
#include "model/tables/database/Database.h"
#include "model/tables/database/Field.h"
#include "model/tables/database/Record.h"

#include <QuarnGDI/fills/FillSolid.h>

#include <afxwin.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>

IMPLEMENT_DYNAMIC(CDataWzPage, CWizardPage)

BEGIN_MESSAGE_MAP(CDataWzPage, CWizardPage)
END_MESSAGE_MAP()

CDataWzPage::CDataWzPage(UINT nIDTemplate) : CWizardPage(nIDTemplate, 0) {}

CDataWzPage::~CDataWzPage() = default;

BOOL CDataWzPage::OnSetActive()
{
    // FromHandlePermanent finds only windows already attached to an MFC object, so a page without
    // a CBitmapPane in that place skips the picture.
    if (m_pWizard != nullptr)
        if (auto* pPane = DYNAMIC_DOWNCAST(CBitmapPane, CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, DataWizardControls::SidePicture)))) {
            pPane->SetBitmap(m_pWizard->m_pictureId);
            // An unchanged picture is not painted again.
            SetRepaintControl(m_pWizard->m_pictureId == m_pWizard->m_shownPictureId ? DataWizardControls::SidePicture : 0);
        }
    if (m_pWizard != nullptr && m_pWizard->m_pageTitles) {
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = m_pWizard->GetTitle();
    }
    return CWizardPage::OnSetActive();
}

BOOL CDataWzPage::OnKillActive()
{
    if (!CWizardPage::OnKillActive())
        return FALSE;
    if (m_pWizard != nullptr)
        if (auto* pPane = DYNAMIC_DOWNCAST(CBitmapPane, CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, DataWizardControls::SidePicture))))
            m_pWizard->m_shownPictureId = pPane->GetBitmap();
    return TRUE;
}

LRESULT CDataWzPage::OnWizardBack()
{
    // An answer the page refuses keeps the page, with the framework's
    // message and the focus on the line at fault.
    if (!UpdateData(TRUE))
        return -1;
    // Cleared only once the answers are taken; a refused page returns above with the flag
    // untouched.
    m_exchangeEnabled = FALSE;
    return m_pWizard != nullptr ? m_pWizard->GetPreviousPage() : 0;
}

LRESULT CDataWzPage::OnWizardNext()
{
    if (!UpdateData(TRUE))
        return -1;
    m_exchangeEnabled = FALSE;
    return m_pWizard != nullptr ? m_pWizard->GetNextPage() : 0;
}

// A name that is not found gives 0, the same as a match on the first name, and so does an empty
// list; callers must check that there is an entry before indexing.
int IndexOfNameNoCase(const CStringArray& names, const CString& name)
{
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        if (names[i].CompareNoCase(name) == 0)
            return static_cast<int>(i);
    return 0;
}

// Next and Back need the page's m_pWizard, so pages must join the wizard through here rather than
// by AddPage alone.
void AddWizardPage(CDataWzPage* pPage, CDataWizard* pWizard)
{
    pPage->m_pWizard = pWizard;
    pWizard->AddPage(pPage);
}

IMPLEMENT_DYNAMIC(CDataWizard, CWizardSheet)

BEGIN_MESSAGE_MAP(CDataWizard, CWizardSheet)
END_MESSAGE_MAP()

namespace {

CString FieldType(const CDatabase& questions, int field)
{
    return questions.GetField(field).GetDelimitedField(0);
}

bool IsTextLineType(const CString& type)
{
    return type.IsEmpty() || type == L"S" || type == L"T";
}

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/' || c == L':';
}

// Copied into the answers record of a file that has none: the plain texts,
// shades, objects and the random-answer choice keep their template values.
bool StartsWithDefault(const CString& type)
{
    if (type.IsEmpty())
        return true;
    switch (type[0]) {
    case L'I': case L'O': case L'R': case L'S': case L'T': return true;
    default: return false;
    }
}

} // namespace

CDataWizard::CDataWizard() : m_pCurrentFill(std::make_unique<FillEntry>())
{
    m_pCurrentFill->fill = std::make_unique<QuarnGDI::CFillSolid>(RGB(0, 0, 0));
    m_pCurrentFill->name.LoadString(IDS_WIZARD_BLACK);
    m_psh.dwFlags |= PSH_WIZARD;
    m_psh.dwFlags &= ~PSH_HASHELP;
}

CDataWizard::~CDataWizard()
{
    if (!m_selectionPicture.IsEmpty())
        ::DeleteFileW(m_selectionPicture);
    if (m_pLocalCopies != nullptr) {
        POSITION pos = m_pLocalCopies->GetStartPosition();
        while (pos != nullptr) {
            CString source, copy;
            m_pLocalCopies->GetNextAssoc(pos, source, copy);
            if (!copy.IsEmpty())
                ::DeleteFileW(copy);
        }
    }
}

// Before the sheet has a window, the title goes to its pages too. They keep a pointer into
// m_strTitle, so changing that string later without setting them again could leave them with a
// stale pointer.
void CDataWizard::SetTitle(LPCTSTR caption, UINT style)
{
    CPropertySheet::SetTitle(caption, style);
    if (GetSafeHwnd() != nullptr)
        return;
    m_strTitle = caption;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* pPage = GetPage(i);
        pPage->m_psp.dwFlags |= PSP_USETITLE;
        pPage->m_psp.pszTitle = m_strTitle;
    }
}

// A first page id below 1 means there is no opening page; DoModal then starts at GetStartPage.
void CDataWizard::SetPageTemplates(int firstPage, int lastPage)
{
    m_firstPageTemplate = firstPage;
    m_lastPageTemplate = lastPage;
}

BOOL CDataWizard::IsAtRoot() const
{
    return m_questionNumber <= 0 && m_rootFolder.GetLength() >= m_currentPath.GetLength();
}

// With A\B\C remembered, A\B is a prefix and changes nothing, while A\D differs at its third
// character and replaces it.
void CDataWizard::RememberPath(const CString& path)
{
    // Going back up the tree keeps the deeper choice.
    if (m_rememberedPath.GetLength() < path.GetLength()) {
        m_rememberedPath = path;
        return;
    }
    for (int i = 0; i < path.GetLength(); ++i)
        if (m_rememberedPath[i] != path[i]) {
            m_rememberedPath = path;
            return;
        }
}

// Gives the next step from the current path towards the remembered one: with A\B\C remembered and
// A current, rest is B\C and the result is B. Only the lengths are compared, so the remembered
// path has to lie below the current one.
CString CDataWizard::GetRememberedChild() const
{
    if (m_rememberedPath.GetLength() <= m_currentPath.GetLength())
        return CString();
    CString rest = m_rememberedPath.Mid(m_currentPath.GetLength() + 1);
    if (rest.IsEmpty() || IsSeparator(rest[0]))
        return rest;
    for (int i = 0; i < rest.GetLength(); ++i)
        if (IsSeparator(rest[i]))
            return rest.Left(i);
    return rest;
}

BOOL CDataWizard::LoadQuestions(const CString& wizardFile)
{
    // The same file is not read again, which keeps the answers already given in the loaded record.
    if (!m_loadedFile.IsEmpty() && wizardFile == m_loadedFile)
        return m_pQuestions != nullptr && m_pQuestions->GetRecordCount() >= 1;
    // Set before the reading, so a file that failed is not read and reported again on the next
    // call.
    m_loadedFile = wizardFile;
    if (m_pQuestions != nullptr)
        m_pQuestions->Clear();
    if (wizardFile.IsEmpty())
        return FALSE;

    std::unique_ptr<CDatabase> questions;
    {
        CWaitCursor wait;
        try {
            questions = ReadWizardQuestions(wizardFile);
        } catch (CException* e) {
            // A damaged file is named with the reader's message; the wizard
            // goes on to its last page.
            e->ReportError();
            e->Delete();
            return FALSE;
        }
    }
    if (questions == nullptr)
        return FALSE;
    m_pQuestions = std::move(questions);

    // Record 0 holds the template values and record 1 the answers. GetPageTemplate needs both
    // before it shows a question.
    if (m_pQuestions->GetRecordCount() == 1) {
        const int fields = m_pQuestions->GetFieldCount();
        const CRecord& defaults = m_pQuestions->GetRecord(0);
        CRecord answers(fields);
        for (int field = 0; field < fields; ++field)
            if (StartsWithDefault(FieldType(*m_pQuestions, field)) && field < defaults.GetCount())
                answers.SetAt(field, defaults.GetStringCopyAt(field));
        m_pQuestions->AddRecord(answers);
    }
    return TRUE;
}

// Counts the fields asked together on one page. G takes up to four text lines after it, so G, S,
// T, P gives 3; E takes a following T; PF takes two fields, or one if it is the last field. Past
// the last field the count is 0, which ends the walk in SetQuestion.
int CDataWizard::GetQuestionFieldCount(int firstField) const
{
    if (firstField < 0 || m_pQuestions == nullptr)
        return 1;
    const int fields = m_pQuestions->GetFieldCount();
    if (firstField >= fields)
        return 0;
    const CString type = FieldType(*m_pQuestions, firstField);
    if (type == L"E")
        return firstField + 1 < fields && FieldType(*m_pQuestions, firstField + 1) == L"T" ? 2 : 1;
    if (type == L"PF")
        return std::min(2, fields - firstField);
    if (type == L"G") {
        int count = 1;
        while (count < 5 && firstField + count < fields && IsTextLineType(FieldType(*m_pQuestions, firstField + count)))
            ++count;
        return count;
    }
    return 1;
}

void CDataWizard::SetQuestion(int questionNumber)
{
    m_questionNumber = questionNumber;
    // Browsing positions have no fields; the number itself is stored for GetPageTemplate to
    // compare with DataWizardPosition.
    if (questionNumber < 0) {
        m_firstField = questionNumber;
        m_fieldCount = 1;
        return;
    }
    // For the types G, S, S, E, T, P question 0 covers fields 0 to 2, question 1 fields 3 and 4,
    // and question 2 field 5. Question 3 gives first field 6 and count 0, which GetPageTemplate
    // answers with the last page.
    int first = 0;
    int count = GetQuestionFieldCount(first);
    for (int question = 0; question < questionNumber && count > 0; ++question) {
        first += count;
        count = GetQuestionFieldCount(first);
    }
    m_firstField = first;
    m_fieldCount = count;
}

int CDataWizard::GetPageTemplate() const
{
    switch (m_firstField) {
    case DataWizardPosition::FirstPage: return m_firstPageTemplate;
    case DataWizardPosition::CategoryPage: return DataWizardPages::Category;
    case DataWizardPosition::FilePage:
        return IsFolderCategory(m_currentPath) ? DataWizardPages::FolderFiles : DataWizardPages::RegistryFiles;
    default: break;
    }
    if (m_pQuestions == nullptr || m_firstField >= m_pQuestions->GetFieldCount() || m_pQuestions->GetRecordCount() < 2)
        return m_lastPageTemplate;
    static const struct {
        const wchar_t* type;
        int page;
    } kPages[] = { { L"G", DataWizardPages::Text },          { L"P", DataWizardPages::Picture },
                   { L"E", DataWizardPages::Envelope },      { L"I", DataWizardPages::Shade },
                   { L"R", DataWizardPages::RandomAnswers }, { L"F", DataWizardPages::Fill },
                   { L"O", DataWizardPages::Object },        { L"PF", DataWizardPages::PictureFill },
                   { L"C", DataWizardPages::Contrast } };
    const CString type = FieldType(*m_pQuestions, m_firstField);
    for (const auto& entry : kPages)
        if (type == entry.type)
            return entry.page;
    // The text line codes S and T, an empty code and unknown ones end up here.
    return DataWizardPages::Text;
}

// Without a current path, m_dataFile is loaded and its first question opened. Otherwise the path
// is browsed, and the category page comes up only where subcategories exist.
int CDataWizard::GetStartPage()
{
    if (m_startAtRoot)
        m_currentPath = m_rootFolder;
    if (m_currentPath.IsEmpty()) {
        LoadQuestions(m_dataFile);
        SetQuestion(0);
        return GetPageTemplate();
    }
    CStringArray names;
    ListSubcategories(m_currentPath, names);
    SetQuestion(names.GetSize() > 0 ? DataWizardPosition::CategoryPage : DataWizardPosition::FilePage);
    return GetPageTemplate();
}

int CDataWizard::GetNextPage()
{
    if (m_questionNumber == DataWizardPosition::FirstPage)
        return GetStartPage();
    SetQuestion(m_questionNumber + 1);
    return GetPageTemplate();
}

// After SkipRemainingQuestions, Back returns once to the question the skip started from; later
// steps go back one question at a time. From question 0 below the root, the last part of the path
// is dropped and the file page of the level above is shown.
int CDataWizard::GetPreviousPage()
{
    if (m_returnQuestion >= 0) {
        SetQuestion(m_returnQuestion);
        m_returnQuestion = -1;
        return GetPageTemplate();
    }
    if (m_questionNumber >= 1) {
        SetQuestion(m_questionNumber - 1);
    } else if (m_questionNumber == 0) {
        if (IsAtRoot()) {
            SetQuestion(DataWizardPosition::FirstPage);
        } else {
            m_currentPath = ParentOf(m_currentPath);
            SetQuestion(DataWizardPosition::FilePage);
        }
    }
    return GetPageTemplate();
}

// The question on screen is left alone; those after it go to their pages' ChooseRandomAnswer until
// the template is the last page. The loop ends because a question past the last field gives that
// template.
int CDataWizard::SkipRemainingQuestions()
{
    m_returnQuestion = m_questionNumber;
    SetQuestion(m_questionNumber + 1);
    for (int page = GetPageTemplate(); page != m_lastPageTemplate; page = GetPageTemplate()) {
        if (CDataWzPage* pPage = FindPage(page))
            pPage->ChooseRandomAnswer();
        SetQuestion(m_questionNumber + 1);
    }
    return m_lastPageTemplate;
}

CString CDataWizard::GetSelectionPicture()
{
    if (m_selectionPictureTried)
        return m_selectionPicture;
    // Set before the work, so a failure is remembered too and later calls return the empty name at
    // once.
    m_selectionPictureTried = TRUE;
    if (m_pSelection == nullptr || m_pSelection->GetCount() < 1)
        return CString();
    CWaitCursor wait;
    CVectrineDataSource source(m_pSelection);
    std::unique_ptr<CEnhMetafile> picture(source.RenderEnhMetafile(-1, -1));
    if (picture == nullptr || !picture->IsValid())
        return CString();
    // A private file under a name no other process could guess.
    const CString path = CPreviewImage::MakePrivateTempFile(L"emf");
    if (path.IsEmpty())
        return CString();
    if (!picture->SaveFile(path, 0)) {
        ::DeleteFileW(path);
        return CString();
    }
    m_selectionPicture = path;
    return m_selectionPicture;
}

CMapStringToString& CDataWizard::GetLocalCopies()
{
    if (m_pLocalCopies == nullptr)
        m_pLocalCopies = std::make_unique<CMapStringToString>(10);
    return *m_pLocalCopies;
}

// GetStartPage also loads the data file or sets the browsing position, so it has to run before the
// sheet opens.
INT_PTR CDataWizard::DoModal()
{
    if (m_firstPageTemplate < 1)
        if (CDataWzPage* pPage = FindPage(GetStartPage()))
            SetActivePage(pPage);
    return CWizardSheet::DoModal();
}

namespace {

QCRegistry& Catalogue() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }

void Assign(CStringArray& names, const std::vector<CString>& list)
{
    names.RemoveAll();
    for (const CString& name : list)
        names.Add(name);
}

} // namespace

// Maps a catalogue path with a # in it to a folder on disk. For Cards\#Shared\Birthday the key is
// Cards\#Shared; if its URL value is D:\Cards, the result is D:\Cards\Birthday. An empty result
// tells callers that the path is a plain registry category.
CString CDataWizard::ResolveFolder(const CString& path) const
{
    const int hash = path.Find(L'#');
    if (hash < 0)
        return CString();
    int end = hash + 1;
    while (end < path.GetLength() && !IsSeparator(path[end]))
        ++end;
    CString folder;
    if (!Catalogue().Get(path.Left(end), L"URL", folder))
        return CString();
    if (end >= path.GetLength() - 1)
        return folder;
    return folder + L"\\" + path.Mid(end + 1);
}

void CDataWizard::ListSubcategories(const CString& path, CStringArray& names) const
{
    const CString folder = ResolveFolder(path);
    if (!folder.IsEmpty()) {
        // ListFolderEntries appends, so old names must go first.
        names.RemoveAll();
        ListFolderEntries(folder + L"\\*", names, TRUE);
        return;
    }
    std::vector<CString> keys;
    Catalogue().GetKeyList(path, keys);
    Assign(names, keys);
}

BOOL CDataWizard::IsFolderCategory(const CString& path) const { return !ResolveFolder(path).IsEmpty(); }

void CDataWizard::ListWizards(const CString& path, CStringArray& names) const
{
    const CString folder = ResolveFolder(path);
    if (!folder.IsEmpty()) {
        names.RemoveAll();
        ListFolderEntries(folder + L"\\*.vnd", names, FALSE);
    } else {
        std::vector<CString> values;
        Catalogue().GetValueNameList(path, values);
        Assign(names, values);
    }
    // Walks backwards because RemoveAt moves the later names down.
    for (INT_PTR i = names.GetSize() - 1; i >= 0; --i)
        if (names[i].IsEmpty() || names[i][0] == L'.')
            names.RemoveAt(i);
}

void CDataWizard::ListFolderEntries(const CString& pattern, CStringArray& names, BOOL directories)
{
    WIN32_FIND_DATAW found {};
    HANDLE search = ::FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const BOOL directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        CString name = found.cFileName;
        // The leading dot test also drops the . and .. entries; continue still runs the loop
        // condition and so moves to the next entry.
        if (directory != directories || name.IsEmpty() || name[0] == L'.')
            continue;
        // A file is listed without its extension, Card.vnd as Card, so opening it needs the
        // extension added again.
        const int dot = name.ReverseFind(L'.');
        if (dot > 0)
            name = name.Left(dot);
        names.Add(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

CString CDataWizard::GetCategoryText(const CString& path)
{
    CString text;
    Catalogue().Get(path, L"", text);
    return text;
}

// Copies the source to one temporary file, expands that into a second and keeps the second in the
// map by source name, so a repeated call returns the same file. A failure is not recorded, and the
// next call tries again.
BOOL CDataWizard::MakeLocalCopy(const CString& source, CString& local)
{
    local.Empty();
    CMapStringToString& copies = GetLocalCopies();
    if (copies.Lookup(source, local))
        return !local.IsEmpty();
    const CString copied = CPreviewImage::MakePrivateTempFile(L"tmp");
    if (copied.IsEmpty())
        return FALSE;
    CFileCompressor compressor;
    int result = -1;
    try {
        result = compressor.Copy(copied, source);
    } catch (CException* e) {
        e->Delete();
    }
    if (result < 0) {
        ::DeleteFileW(copied);
        return FALSE;
    }
    const CString expanded = CPreviewImage::MakePrivateTempFile(L"vnd");
    if (expanded.IsEmpty()) {
        ::DeleteFileW(copied);
        return FALSE;
    }
    // A stream that does not expand whole, or grows past the bound, is no
    // wizard file: it is neither previewed nor loaded.
    try {
        result = compressor.Expand(expanded, copied, kMaxExpandedBytes);
    } catch (CException* e) {
        e->Delete();
        // Here result still holds the success of Copy, so an exception has to overwrite it.
        result = -1;
    }
    ::DeleteFileW(copied);
    if (result < 0) {
        ::DeleteFileW(expanded);
        return FALSE;
    }
    copies.SetAt(source, expanded);
    local = expanded;
    return TRUE;
}

// A single ampersand in a control's text marks an access key and is not shown; Salt & Pepper
// becomes Salt && Pepper.
CString CDataWizard::DoubleAmpersands(const CString& text)
{
    if (text.Find(L'&') < 0)
        return text;
    CString doubled = text;
    doubled.Replace(L"&", L"&&");
    return doubled;
}

CDataWzPage* CDataWizard::FindPage(int templateId) const
{
    for (int i = 0; i < GetPageCount(); ++i) {
        auto* pPage = DYNAMIC_DOWNCAST(CDataWzPage, GetPage(i));
        if (pPage != nullptr && pPage->m_psp.pszTemplate == MAKEINTRESOURCE(templateId))
            return pPage;
    }
    return nullptr;
}

// A\B gives A; a path without a separator gives an empty string.
CString CDataWizard::ParentOf(const CString& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i)
        if (IsSeparator(path[i]))
            return path.Left(i);
    return CString();
}

CDataWizard::FillEntry::FillEntry() = default;

CDataWizard::FillEntry::~FillEntry() = default;

// The former entry is destroyed here, so pointers to it must not be kept across the call.
void CDataWizard::SetCurrentFill(std::unique_ptr<FillEntry> entry)
{
    m_pCurrentFill = std::move(entry);
}
