// Design template files from outside: the bytes are read as a template file;
// a set that reads is cloned, written back into a document and read again
// from its own markup, searched for each of its templates (cloned with their
// generic template's flags) and merged into its clone.
#include "browser/templates/WizardTemplateVisitor.h"
#include "browser/templates/WizardTemplates.h"

#include <afxwin.h>

#include <atlbase.h>
#include <msxml2.h>

#include <vnpath.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Answers message boxes with OK, so that one raised while a template file is read cannot halt an
// unattended run.
int AnswerBox(HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; }

// Collects the templates of a tree depth first, a node before its children. The pointers still
// belong to the tree, so they are good only while the set lives. The node must not be null.
void Templates(Wizard::CWizardTemplateObject* node, std::vector<Wizard::CWizardTemplate*>& found)
{
    if (auto* t = dynamic_cast<Wizard::CWizardTemplate*>(node))
        found.push_back(t);
    for (Wizard::CWizardTemplateObject* child = node->GetFirstChild(); child; child = child->GetNextSibling())
        Templates(child, found);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once per process: it installs the message box hook before the first load and picks one
    // path, which each input then overwrites. If the folder cannot be made, the file goes straight
    // into /tmp.
    static const std::string file = [] {
        VnSetMessageBoxHook(&AnswerBox);
        char folder[] = "/tmp/vnfuzz-templates-XXXXXX";
        const char* made = mkdtemp(folder);
        return std::string(made ? made : "/tmp") + "/set.xml";
    }();
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    std::unique_ptr<Wizard::CWizardTemplates> set(Wizard::LoadWizardTemplates(VnFromNativePath(file).c_str()));
    if (!set)
        return 0;
    // Taken before the set is searched or saved, and kept until the end as the target of the
    // merge.
    std::unique_ptr<Wizard::CWizardTemplates> clone(static_cast<Wizard::CWizardTemplates*>(set->Clone()));

    std::vector<Wizard::CWizardTemplate*> found;
    Templates(set.get(), found);
    for (Wizard::CWizardTemplate* t : found) {
        (void)Wizard::CWizardTemplateVisitorGetTemplateFromName::StaticGetTemplate(set.get(), t->GetName());
        // The copy belongs to this loop and is freed on each pass, unlike t, which the set owns.
        std::unique_ptr<Wizard::CWizardTemplate> copy(set->CloneTemplate(*t, true));
        (void)Wizard::CWizardTemplateVisitorTemplateByCategory::CategoryMatch(L"a", t->GetCategory());
    }

    // S_FALSE, returned when COM is already initialised on this thread, counts as success too and
    // also needs its CoUninitialize.
    if (SUCCEEDED(CoInitialize(nullptr))) {
        {
            // The inner scope releases every COM pointer before CoUninitialize runs; releasing one
            // afterwards would call into a library that may be unloaded.
            CComPtr<IXMLDOMDocument> document;
            if (SUCCEEDED(document.CoCreateInstance(CLSID_DOMDocument40, nullptr, CLSCTX_INPROC_SERVER)) && document) {
                CComPtr<IXMLDOMElement> root;
                if (SUCCEEDED(document->createElement(CComBSTR(L"QuarnXML"), &root))
                    && SUCCEEDED(document->appendChild(root, nullptr))) {
                    CComPtr<IXMLDOMElement> appended;
                    document->get_documentElement(&appended);
                    // Only markup that was saved is held to the check below. A document that
                    // cannot be created or saved ends the check without an abort.
                    if (appended && SUCCEEDED(set->Save(document, appended))) {
                        CComBSTR xml;
                        CComPtr<IXMLDOMDocument> again;
                        // loadXML reports bad markup with S_FALSE, which SUCCEEDED would let
                        // through, so the result is compared with S_OK itself and the flag is
                        // tested as well.
                        VARIANT_BOOL parsed = VARIANT_FALSE;
                        // What was written must read again.
                        if (SUCCEEDED(document->get_xml(&xml))
                            && SUCCEEDED(again.CoCreateInstance(CLSID_DOMDocument40, nullptr, CLSCTX_INPROC_SERVER))
                            && again && (again->loadXML(xml, &parsed) != S_OK || parsed != VARIANT_TRUE))
                            std::abort();
                    }
                }
            }
        }
        CoUninitialize();
    }
    // Merging a set into its own clone makes the merge deal with templates that are already there.
    clone->Merge(*set);
    return 0;
}
