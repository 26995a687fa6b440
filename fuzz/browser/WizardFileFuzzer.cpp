// Wizard files from outside: the bytes are the whole file, whose "Database"
// stream is read as the data wizard reads it; the questions it yields are
// then grouped and given their pages, question by question, to the end.
#include "browser/wizards/DataWizard.h"
#include "model/tables/database/Database.h"

#include <vnpath.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

int QuietBox(HWND, LPCWSTR, LPCWSTR, UINT)
{
    return IDOK;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        VnSetMessageBoxHook(&QuietBox);
        char name[] = "/tmp/vnfuzz-wizard-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    const std::string file = folder + "/wizard.vnd";
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    {
        CDataWizard wizard;
        wizard.SetPageTemplates(-1, 1);
        wizard.SetDataFile(VnFromNativePath(file).c_str());
        wizard.SetStartAtRoot();
        int page = wizard.GetStartPage();
        if (CDatabase* questions = wizard.GetQuestions()) {
            // Each step covers at least one field until the last page.
            for (int question = 0; page != 1; ++question) {
                if (question > questions->GetFieldCount())
                    std::abort();
                wizard.SetQuestion(question);
                page = wizard.GetPageTemplate();
            }
        }
    }
    std::remove(file.c_str());
    return 0;
}
