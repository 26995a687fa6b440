// The story root that title columns share: the text engine's unit for the
// manager's resolution, its factory and its root. Columns keep their manager
// alive; the text engine's lock guards the root's list of stories.
#pragma once

#include <Kernel/Persist.h>
#include <Kernel/RefCount.h>

#include <memory>

namespace Story {
class CFactory;
class CRoot;
}

namespace QuarnAV {

class CTextManager : public CPersist, public Kernel::CRefCount
{
public:
    // Units per inch of the text.
    explicit CTextManager(int dpi = 72000);
    CTextManager(const CTextManager&) = delete;
    CTextManager& operator=(const CTextManager&) = delete;
    ~CTextManager() override;

    int GetDpi() const { return m_dpi; }
    Story::CRoot& GetStoryRoot() const { return *m_root; }
    Story::CFactory& GetStoryFactory() const { return *m_factory; }

    // Schema 10 and the resolution. A manager that already holds stories
    // keeps its resolution.
    void Serialize(CArchive& ar) override;

private:
    void MakeRoot();

    int m_dpi;
    std::unique_ptr<Story::CFactory> m_factory;
    std::unique_ptr<Story::CRoot> m_root;
};

} // namespace QuarnAV
