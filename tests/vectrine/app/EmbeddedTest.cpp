// The program started as an embedded server: no single-instance guard, no
// registration of file types, no reset of the user's settings; start-up ends
// once the server is registered, with the main frame hidden and no document.
#include "AppTestSupport.h"

#include "app/MainFrame.h"
#include "app/ShellFileTypes.h"
#include "app/VectrineApp.h"
#include "browser/VNTemplate.h"
#include "dialogs/SplashWnd.h"

#include <Common/AppRegistry.h>

CVectrineApp theApp;

namespace {

PrivateWorld g_world;

} // namespace

class EmbeddedStart : public ::testing::Test {
protected:
    static void SetUpTestSuite() { g_world.Create(TestMachineRegistry()); }
    static void TearDownTestSuite() { g_world.Remove(); }
};


TEST_F(EmbeddedStart, SkipsTheGuardTheFileTypesAndTheSettingsReset)
{
    ASSERT_TRUE(StartApplication(theApp, { L"-Embedding" }));
    PumpMessages(theApp);

    // The server's frame exists but stays hidden; the client asks for documents.
    auto* pFrame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
    ASSERT_TRUE(pFrame);
    EXPECT_FALSE(pFrame->IsWindowVisible());
    ASSERT_TRUE(theApp.GetDocTemplate());
    EXPECT_EQ(theApp.GetDocTemplate()->GetFirstDocPosition(), nullptr);
    EXPECT_EQ(theApp.GetDocTemplate()->GetEmbeddingResource(), 5u);

    // No splash for a server.
    EXPECT_FALSE(CSplashWnd::IsSplashEnabled());
    EXPECT_FALSE(CSplashWnd::IsSplashShowing());
    // No guard: nothing in the runtime folder.
    EXPECT_TRUE(std::filesystem::is_empty(g_world.root / "runtime"));
    // No file types.
    const UserFileTypeFolders folders = GetUserFileTypeFolders();
    EXPECT_FALSE(std::filesystem::exists(folders.mimePackages));
    EXPECT_FALSE(std::filesystem::exists(folders.applications));
    // No reset: the machine's stamp and defaults did not reach the user.
    QCRegistry& user = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    EXPECT_EQ(user.GetInt(L"Install", L"Reset User Registry", 0), 0);
    EXPECT_EQ(user.GetInt(L"Preferences", L"Recent Files On Menu", -1), -1);
    // The recent files follow the default of five.
    ASSERT_NE(theApp.m_pRecentFileList, nullptr);
    EXPECT_EQ(theApp.m_pRecentFileList->GetSize(), 5);
}
