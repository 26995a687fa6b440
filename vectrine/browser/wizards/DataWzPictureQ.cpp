/*
 * Runs three wizard question pages that offer pictures, fills or both, and keeps the chosen entry
 * as the answer. Record 0 of the questions database supplies the choices text and record 1 takes
 * the answers, both at the wizard's first field, with the fill of the combined page one field
 * further on. Activating a page parses the choices, fills the list and selects the entry matching
 * the stored answer, which writes that answer back. List entries run parallel to m_choices or
 * m_tableIndexes, so an entry number is valid in both. The random answers parse the same text but
 * write to the database without touching the lists.
 */
#include "browser/wizards/DataWzPictureQ.h"

#include "Vectrine/WizardListsRes.h"
#include "browser/FileDialogs.h"
#include "browser/wizards/PageWizard.h"
#include "dialogs/controls/McGdiFileLb.h"
#include "model/base/ParseStringList.h"
#include "model/host/DocumentHost.h"
#include "model/pictures/GdiFile.h"
#include "model/settings/FileName.h"
#include "model/tables/database/Database.h"
#include "model/tables/database/Field.h"
#include "model/tables/database/Record.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/gallery/GalleryTables.h"
#include "studio/editors/FillListBox.h"

#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillSolid.h>

#include <afxwin.h>
#include <crtrand.h>

#include <cwchar>

namespace {

// Options are letters in delimited part 2 of the field, matched with regard to case. A field out
// of range simply has no options, so the combined page can ask about first + 1 unchecked.
bool HasOption(const CDatabase& questions, int field, wchar_t letter)
{
    return field >= 0 && field < questions.GetFieldCount() && questions.GetField(field).GetDelimitedField(2).Find(letter) >= 0;
}

// Reads as empty when the record or the field does not exist, so callers need no range checks of
// their own.
CString ValueOf(const CDatabase& questions, int record, int field)
{
    if (record >= questions.GetRecordCount())
        return CString();
    const CRecord& values = questions.GetRecord(record);
    return field >= 0 && field < values.GetCount() ? values.GetStringCopyAt(field) : CString();
}

// Unlike ValueOf this checks nothing: record 1 must exist and the field must be a valid one.
void SetAnswer(CDatabase& questions, int field, const CString& answer) { questions.GetRecord(1).SetAt(field, answer); }

CString Decimal(int value)
{
    CString text;
    text.Format(L"%d", value);
    return text;
}

// The choice that matches the answer without regard to case, else the first.
int MatchingChoice(const CStringArray& choices, const CString& answer)
{
    for (INT_PTR i = 0; i < choices.GetSize(); ++i)
        if (choices[i].CompareNoCase(answer) == 0)
            return static_cast<int>(i);
    // 0 also means "no match", and is returned for an empty array too. A caller that must know the
    // difference compares the text again, as ReadChoices does.
    return 0;
}

// A letter of a fill gallery, a colon and a title that names a fill.
bool IsFillReference(const CString& name)
{
    CString resolved;
    return ResolveFillReference(name, resolved) != nullptr;
}

// Guarantees that the table has an entry 0, a solid black if it was empty, because names the table
// lacks fall back to that entry.
CFillTable& WizardFills()
{
    CFillTable& table = *GetWizardFillTable();
    if (table.GetCount() == 0)
        table.Add(new QuarnGDI::CFillSolid(RGB(0, 0, 0)), L"");
    return table;
}

// Lists the fills; the recorded table index of each entry in order.
std::vector<int> ShowFills(CFillListBox& list, const CStringArray& names, bool referencesOnly)
{
    // Entry i of the list and indexes[i] describe the same fill. ChooseFill and MatchingFill rely
    // on this, so both must grow together.
    CFillTable& table = WizardFills();
    std::vector<int> indexes;
    for (const WizardFillChoice& choice : FindWizardFills(names, referencesOnly)) {
        CFillListBox::Item item;
        item.fill = table.GetAt(choice.tableIndex);
        item.name = choice.name;
        item.value = choice.tableIndex;
        list.AddItem(item);
        indexes.push_back(choice.tableIndex);
    }
    return indexes;
}

// Turns a stored table index back into a list entry. With indexes {4, 0, 7} an answer of 7 gives
// entry 2, while 9 is not listed and gives entry 0. If an index is listed twice the first entry
// wins.
int MatchingFill(const std::vector<int>& indexes, const CString& answer)
{
    const int wanted = WizardAnswerNumber(answer);
    for (size_t i = 0; i < indexes.size(); ++i)
        if (indexes[i] == wanted)
            return static_cast<int>(i);
    return 0;
}

// The list entry chosen: writes its table index into the field and makes
// its fill the wizard's current one.
void ChooseFill(CDataWizard& wizard, CFillListBox& list, const std::vector<int>& indexes, int entry, int field)
{
    // Covers both GetCurSel's -1 for no selection and the entry 0 that MatchingFill returns for an
    // empty list. The earlier answer then stays.
    if (entry < 0 || entry >= static_cast<int>(indexes.size()))
        return;
    // When the user made the choice the list already stands on the entry; it is moved only for a
    // choice made by the program.
    if (list.GetSafeHwnd() != nullptr && list.GetCurSel() != entry)
        list.SetCurSel(entry);
    // The answer is the index in the fill table, not the position in the list: entry 1 of indexes
    // {4, 7} is stored as "7".
    const int tableIndex = indexes[static_cast<size_t>(entry)];
    SetAnswer(*wizard.GetQuestions(), field, Decimal(tableIndex));
    CFillTable& table = WizardFills();
    if (tableIndex >= 0 && tableIndex < table.GetCount() && table.GetAt(tableIndex) != nullptr) {
        // The wizard gets a clone that it owns. The shade and contrast pages call SetShade on the
        // current fill, which would otherwise alter the table's own entry.
        auto current = std::make_unique<CDataWizard::FillEntry>();
        current->fill.reset(table.GetAt(tableIndex)->Clone());
        current->name = list.GetSafeHwnd() != nullptr ? list.GetCaption(entry) : table.GetEntryName(tableIndex);
        current->index = tableIndex;
        wizard.SetCurrentFill(std::move(current));
    }
}

// The list entry chosen: its choice text becomes the field's answer.
void ChoosePicture(CDataWizard& wizard, CMcGdiFileLb& list, const CStringArray& choices, int entry, int field)
{
    // An empty list, or GetCurSel's -1, leaves the answer as it was.
    if (entry < 0 || entry >= choices.GetSize())
        return;
    if (list.GetSafeHwnd() != nullptr && list.GetCurSel() != entry)
        list.SetCurSel(entry);
    SetAnswer(*wizard.GetQuestions(), field, choices[entry]);
}

// A random choice into the field, when there is one.
void ChooseRandomPicture(CDatabase& questions, const CStringArray& choices, int field)
{
    // The size test also keeps the remainder from dividing by zero.
    if (choices.GetSize() > 0)
        SetAnswer(questions, field, choices[static_cast<INT_PTR>(vn_rand() % static_cast<int>(choices.GetSize()))]);
}

// The table index of a random name into the field, when there are names.
void ChooseRandomFill(CDatabase& questions, const CStringArray& names, bool referencesOnly, int field)
{
    if (names.GetSize() == 0)
        return;
    // FindWizardFills returns one entry for each name, so with at least one name the remainder
    // below never divides by zero. Only the answer is written here; the wizard's current fill is
    // left alone.
    const std::vector<WizardFillChoice> fills = FindWizardFills(names, referencesOnly);
    SetAnswer(questions, field, Decimal(fills[static_cast<size_t>(vn_rand() % static_cast<int>(fills.size()))].tableIndex));
}

// The list's copies of the fills go when the page is left; the next
// question lists its own.
void EmptyFills(CFillListBox& list)
{
    if (list.GetSafeHwnd() != nullptr)
        list.ResetList();
}

// Readies a list for the next question. The control is subclassed once and reused while its window
// lives, so entries of an earlier question are cleared here before the caller adds new ones.
void PrepareList(CMcListBox& list, CWnd* pPage, int id, int rows, int columns, bool captions)
{
    if (list.GetSafeHwnd() == nullptr)
        list.SubclassDlgItem(static_cast<UINT>(id), pPage);
    list.SetCaptionsShown(captions);
    list.SetShowText(captions);
    // Still no window means that the template has no such control, and there is nothing to clear
    // or lay out.
    if (list.GetSafeHwnd() == nullptr)
        return;
    list.ResetList();
    list.LayoutGrid(rows, columns);
}

} // namespace

// Appends to the choices, so callers empty the array first. Reading ends at the first empty token.
void ReadPictureChoices(const CString& text, CStringArray& choices)
{
    CParseStringList items(text);
    for (CString item = items.NextToken(); !item.IsEmpty(); item = items.NextToken()) {
        CFileName found;
        if (found.LocateInRegistryDirectory(L"TemplateImagesDir", item) && found.IsNonEmptyFile()) {
            choices.Add(found.GetPath());
            continue;
        }
        // The second folder is tried only for an item that itself contains the folder name; a
        // plain file name goes straight on to the missing case.
        if (item.Find(L"TemplateImagesDir") >= 0) {
            CString second = item;
            second.Replace(L"TemplateImagesDir", L"TemplateImagesDir2");
            CFileName other;
            if (other.LocateInRegistryDirectory(L"TemplateImagesDir2", second) && other.IsNonEmptyFile()) {
                choices.Add(other.GetPath());
                continue;
            }
        }
        // Outside authoring mode a missing picture is dropped silently. Cancel keeps the choices
        // collected so far.
        if (GetDocumentHost().IsAuthoringMode()) {
            CString message;
            AfxFormatString1(message, IDS_WIZARD_PICTURE_MISSING, item);
            if (AfxMessageBox(message, MB_OKCANCEL) == IDCANCEL)
                return;
        }
    }
}

// Appends to the names, so callers empty the array first.
void ReadFillNames(const CString& text, CStringArray& names)
{
    CParseStringList items(text);
    for (CString item = items.NextToken(); !item.IsEmpty(); item = items.NextToken()) {
        if (item[0] == L'[') {
            // "[r g b]", a template colour: past the bracket, three items.
            for (int skip = item.GetLength() > 1 ? 1 : 0; skip < 3; ++skip)
                items.NextToken();
            // With "[r" the first component is already in the token, so two more are taken; a lone
            // "[" takes three. Otherwise the leftover components would be listed as fill names.
            continue;
        }
        names.Add(item);
    }
}

// The result has the same length and order as the names, because an unusable name still yields an
// entry. If "Brick" is at index 4 and "Nope" is unknown, {"Brick", "Nope"} gives index 4 as
// "Brick" and index 0 under entry 0's own name.
std::vector<WizardFillChoice> FindWizardFills(const CStringArray& names, bool referencesOnly)
{
    CFillTable& table = WizardFills();
    std::vector<WizardFillChoice> found;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        const int index = table.FindByTitle(names[i]);
        // With references only, a name that the table knows still falls back to entry 0 unless it
        // resolves as a fill reference.
        const bool taken = index >= 0 && index < table.GetCount() && (!referencesOnly || IsFillReference(names[i]));
        if (taken)
            found.push_back({ index, names[i] });
        else
            found.push_back({ 0, table.GetEntryName(0) });
    }
    return found;
}

// --- picture ------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDataWzPictureQ, CDataWzPage)

BEGIN_MESSAGE_MAP(CDataWzPictureQ, CDataWzPage)
    ON_LBN_SELCHANGE(DataWizardQuestionLists::PictureList, &CDataWzPictureQ::OnListSelected)
    ON_LBN_DBLCLK(DataWizardQuestionLists::PictureList, &CDataWzPictureQ::OnListDoubleClick)
    ON_BN_CLICKED(DataWizardQuestionLists::Browse, &CDataWzPictureQ::OnBrowse)
END_MESSAGE_MAP()

CDataWzPictureQ::CDataWzPictureQ() : CDataWzPage(DataWizardPages::Picture), m_pList(std::make_unique<CMcGdiFileLb>())
{
    SetRepaintControl(DataWizardControls::SidePicture);
}

CDataWzPictureQ::~CDataWzPictureQ() = default;

// Shared by OnSetActive and ChooseRandomAnswer, so a random answer is drawn from the same choices
// that the page shows. It needs a questions database, which OnSetActive checks beforehand.
CString CDataWzPictureQ::ReadChoices()
{
    CDatabase& questions = *m_pWizard->GetQuestions();
    const int first = m_pWizard->GetFirstField();
    m_browse = HasOption(questions, first, L'B');
    m_selection = HasOption(questions, first, L'S');
    m_captions = HasOption(questions, first, L'L');
    m_choices.RemoveAll();
    ReadPictureChoices(ValueOf(questions, 0, first), m_choices);
    CString selectionPicture;
    if (m_selection) {
        // The choice is a marker rather than a file path, and stands first. Without a selection
        // picture it is not offered at all.
        selectionPicture = m_pWizard->GetSelectionPicture();
        if (!selectionPicture.IsEmpty())
            m_choices.InsertAt(0, CString(CPageWizard::SelectionMarker));
    }
    // An answer given before (Browse, or the file's own) stays a choice.
    const CString answer = ValueOf(questions, 1, first);
    // MatchingChoice returns 0 for no match, so its result is compared once more. With choices {a,
    // b} and answer c it returns 0, a differs from c, and c is appended as entry 2. The size test
    // must come first, since an empty array has no element 0.
    if (!answer.IsEmpty() && (m_choices.GetSize() == 0 || m_choices[MatchingChoice(m_choices, answer)].CompareNoCase(answer) != 0))
        m_choices.Add(answer);
    return selectionPicture;
}

BOOL CDataWzPictureQ::OnSetActive()
{
    if (!CDataWzPage::OnSetActive())
        return FALSE;
    CDatabase* questions = m_pWizard->GetQuestions();
    const int first = m_pWizard->GetFirstField();
    if (questions == nullptr || first < 0)
        return TRUE;
    // Has to run before PrepareList and the Browse button, which use the option flags it sets.
    const CString selectionPicture = ReadChoices();
    const CString answer = ValueOf(*questions, 1, first);

    SetDlgItemText(DataWizardControls::Prompt, questions->GetField(first).GetName());
    PrepareList(*m_pList, this, DataWizardQuestionLists::PictureList, 2, 2, m_captions != 0);
    // The marker is shown as the selection's picture file, but m_choices keeps the marker and that
    // is what becomes the answer.
    for (INT_PTR i = 0; i < m_choices.GetSize(); ++i)
        m_pList->AddFile(m_choices[i] == CString(CPageWizard::SelectionMarker) ? selectionPicture : m_choices[i]);
    if (CWnd* pBrowse = GetDlgItem(DataWizardQuestionLists::Browse))
        pBrowse->ShowWindow(m_browse ? SW_SHOW : SW_HIDE);
    // Stores an answer even if the user touches nothing: the earlier one if it is listed, else the
    // first choice.
    SelectPicture(MatchingChoice(m_choices, answer));
    return TRUE;
}

void CDataWzPictureQ::SelectPicture(int index)
{
    ChoosePicture(*m_pWizard, *m_pList, m_choices, index, m_pWizard->GetFirstField());
}

void CDataWzPictureQ::OnListSelected() { SelectPicture(m_pList->GetCurSel()); }

// The selection has stored its answer already, so a double click only has to move on.
void CDataWzPictureQ::OnListDoubleClick() { PressNextButton(); }

void CDataWzPictureQ::OnBrowse()
{
    CImportDlg dialog(this, FALSE);
    if (dialog.DoModal() != IDOK)
        return;
    // The picked file replaces the selected entry. With nothing selected, an empty entry is first
    // added to both the choices and the list, which keeps their indexes in step.
    int index = m_pList->GetCurSel();
    if (index < 0) {
        m_choices.Add(CString());
        index = m_pList->AddFile(L"");
    }
    const CString path = dialog.GetPathName();
    m_choices[index] = path;
    m_pList->ReplaceFile(index, path);
    // The dialog gives up its picture and the list takes ownership of it.
    if (CGdiFile* pPicture = dialog.DetachPicture())
        m_pList->SetPicture(index, std::unique_ptr<CGdiFile>(pPicture));
    // Comes last because it stores m_choices[index], which must already hold the new path.
    SelectPicture(index);
}

// Works from the database alone, so the page need not have been shown. The marker and an earlier
// answer can be drawn too.
void CDataWzPictureQ::ChooseRandomAnswer()
{
    ReadChoices();
    ChooseRandomPicture(*m_pWizard->GetQuestions(), m_choices, m_pWizard->GetFirstField());
}

// --- fill ---------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDataWzFillQ, CDataWzPage)

BEGIN_MESSAGE_MAP(CDataWzFillQ, CDataWzPage)
    ON_LBN_SELCHANGE(DataWizardQuestionLists::PictureList, &CDataWzFillQ::OnListSelected)
    ON_LBN_DBLCLK(DataWizardQuestionLists::PictureList, &CDataWzFillQ::OnListDoubleClick)
END_MESSAGE_MAP()

CDataWzFillQ::CDataWzFillQ() : CDataWzPage(DataWizardPages::Fill), m_pList(std::make_unique<CFillListBox>())
{
    SetRepaintControl(DataWizardControls::SidePicture);
}

CDataWzFillQ::~CDataWzFillQ() = default;

BOOL CDataWzFillQ::OnSetActive()
{
    if (!CDataWzPage::OnSetActive())
        return FALSE;
    CDatabase* questions = m_pWizard->GetQuestions();
    const int first = m_pWizard->GetFirstField();
    if (questions == nullptr || first < 0)
        return TRUE;
    m_captions = HasOption(*questions, first, L'L');
    // ReadFillNames appends, so names of an earlier question must go first.
    m_names.RemoveAll();
    ReadFillNames(ValueOf(*questions, 0, first), m_names);
    SetDlgItemText(DataWizardControls::Prompt, questions->GetField(first).GetName());
    PrepareList(*m_pList, this, DataWizardQuestionLists::PictureList, 2, -1, m_captions != 0);
    // Must precede SelectFill, which looks up the table index through m_tableIndexes.
    m_tableIndexes = ShowFills(*m_pList, m_names, false);
    SelectFill(MatchingFill(m_tableIndexes, ValueOf(*questions, 1, first)));
    return TRUE;
}

void CDataWzFillQ::SelectFill(int index)
{
    ChooseFill(*m_pWizard, *m_pList, m_tableIndexes, index, m_pWizard->GetFirstField());
}

// The list is refilled by the next OnSetActive, so nothing is lost when the user comes back.
// Returning TRUE lets the page be left.
BOOL CDataWzFillQ::OnKillActive()
{
    EmptyFills(*m_pList);
    return TRUE;
}

void CDataWzFillQ::OnListSelected() { SelectFill(m_pList->GetCurSel()); }

void CDataWzFillQ::OnListDoubleClick() { PressNextButton(); }

void CDataWzFillQ::ChooseRandomAnswer()
{
    CDatabase& questions = *m_pWizard->GetQuestions();
    const int first = m_pWizard->GetFirstField();
    m_names.RemoveAll();
    ReadFillNames(ValueOf(questions, 0, first), m_names);
    ChooseRandomFill(questions, m_names, false, first);
}

// --- picture and fill ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDataWzPicFillQ, CDataWzPage)

BEGIN_MESSAGE_MAP(CDataWzPicFillQ, CDataWzPage)
    ON_LBN_SELCHANGE(DataWizardQuestionLists::PictureList, &CDataWzPicFillQ::OnPictureSelected)
    ON_LBN_SELCHANGE(DataWizardQuestionLists::FillList, &CDataWzPicFillQ::OnFillSelected)
    ON_LBN_DBLCLK(DataWizardQuestionLists::PictureList, &CDataWzPicFillQ::OnListDoubleClick)
    ON_LBN_DBLCLK(DataWizardQuestionLists::FillList, &CDataWzPicFillQ::OnListDoubleClick)
END_MESSAGE_MAP()

CDataWzPicFillQ::CDataWzPicFillQ()
    : CDataWzPage(DataWizardPages::PictureFill), m_pPictures(std::make_unique<CMcGdiFileLb>()),
      m_pFills(std::make_unique<CFillListBox>())
{
    SetRepaintControl(DataWizardControls::SidePicture);
}

CDataWzPicFillQ::~CDataWzPicFillQ() = default;

// Fills two lists from two neighbouring fields: pictures from first, fills from first + 1. If the
// second field does not exist, its names read as empty, the fill list stays empty and SelectFill
// returns without writing.
BOOL CDataWzPicFillQ::OnSetActive()
{
    if (!CDataWzPage::OnSetActive())
        return FALSE;
    CDatabase* questions = m_pWizard->GetQuestions();
    const int first = m_pWizard->GetFirstField();
    if (questions == nullptr || first < 0)
        return TRUE;
    m_pictureCaptions = HasOption(*questions, first, L'L');
    m_fillCaptions = HasOption(*questions, first + 1, L'L');
    m_choices.RemoveAll();
    ReadPictureChoices(ValueOf(*questions, 0, first), m_choices);
    m_names.RemoveAll();
    ReadFillNames(ValueOf(*questions, 0, first + 1), m_names);

    SetDlgItemText(DataWizardControls::Prompt, questions->GetField(first).GetName());
    PrepareList(*m_pPictures, this, DataWizardQuestionLists::PictureList, 1, -1, m_pictureCaptions != 0);
    for (INT_PTR i = 0; i < m_choices.GetSize(); ++i)
        m_pPictures->AddFile(m_choices[i]);
    SelectPicture(MatchingChoice(m_choices, ValueOf(*questions, 1, first)));

    if (first + 1 < questions->GetFieldCount())
        SetDlgItemText(DataWizardQuestionLists::FillPrompt, questions->GetField(first + 1).GetName());
    PrepareList(*m_pFills, this, DataWizardQuestionLists::FillList, 1, 4, m_fillCaptions != 0);
    // Only fill references count on this page; other names appear as table entry 0, whereas the
    // fill page accepts any title in the table.
    m_tableIndexes = ShowFills(*m_pFills, m_names, true);
    SelectFill(MatchingFill(m_tableIndexes, ValueOf(*questions, 1, first + 1)));
    return TRUE;
}

void CDataWzPicFillQ::SelectPicture(int index)
{
    ChoosePicture(*m_pWizard, *m_pPictures, m_choices, index, m_pWizard->GetFirstField());
}

void CDataWzPicFillQ::SelectFill(int index)
{
    ChooseFill(*m_pWizard, *m_pFills, m_tableIndexes, index, m_pWizard->GetFirstField() + 1);
}

BOOL CDataWzPicFillQ::OnKillActive()
{
    EmptyFills(*m_pFills);
    return TRUE;
}

void CDataWzPicFillQ::OnPictureSelected() { SelectPicture(m_pPictures->GetCurSel()); }

void CDataWzPicFillQ::OnFillSelected() { SelectFill(m_pFills->GetCurSel()); }

void CDataWzPicFillQ::OnListDoubleClick() { PressNextButton(); }

// Draws the two answers independently. Fills are looked up with references only, as on the page,
// so the stored index is one that the page lists.
void CDataWzPicFillQ::ChooseRandomAnswer()
{
    CDatabase& questions = *m_pWizard->GetQuestions();
    const int first = m_pWizard->GetFirstField();
    m_choices.RemoveAll();
    ReadPictureChoices(ValueOf(questions, 0, first), m_choices);
    ChooseRandomPicture(questions, m_choices, first);
    m_names.RemoveAll();
    ReadFillNames(ValueOf(questions, 0, first + 1), m_names);
    ChooseRandomFill(questions, m_names, true, first + 1);
}
