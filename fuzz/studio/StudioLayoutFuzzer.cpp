// Reads the bytes as a studio layout file through the dock farm, as written
// and once more with their length and check sum made to agree, so that the
// records behind the check sum are reached too. A layout that loads is laid
// out, saved, loaded again and must then save the same bytes.
#include <QUI/Dock/LimitFarm.h>
#include <QUI/Dock/LimitPane.h>

#include <afxwin.h>
#include <afxframe.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

namespace {

class FuzzPane : public QUI::Dock::LimitPane
{
public:
    explicit FuzzPane(const wchar_t* name) : LimitPane(0, 0, CSize(50, 40), CSize(200, 150), CSize(2000, 2000)), m_name(name) {}
    CString GetTitle() const override { return m_name; }
    CString GetKey() const override { return m_name; }

private:
    CString m_name;
};

struct Host
{
    CFrameWnd* frame { nullptr };
    std::unique_ptr<QUI::Dock::LimitFarm> farm;
    std::vector<std::unique_ptr<FuzzPane>> panes;
    std::string path;

    Host()
    {
        frame = new CFrameWnd;
        frame->Create(nullptr, L"Fuzz", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600));
        farm = std::make_unique<QUI::Dock::LimitFarm>(frame, true);
        for (const wchar_t* name : { L"A", L"B", L"C", L"D", L"E" }) {
            panes.push_back(std::make_unique<FuzzPane>(name));
            panes.back()->Create(frame);
            farm->RegisterPane(panes.back().get());
        }
        path = "/tmp/fuzz-studio-" + std::to_string(::GetCurrentProcessId()) + ".wtb";
    }
};

void LoadFile(Host& host, const std::vector<uint8_t>& bytes)
{
    if (FILE* file = std::fopen(host.path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    const CString path(host.path.c_str());
    if (!host.farm->Load(path))
        return;
    CRect client(0, 0, 800, 600);
    host.farm->DoRecalcLayout(client);
    const std::vector<BYTE> first = host.farm->SaveToBytes();
    if (!host.farm->LoadFromBytes(first.data(), first.size()) || host.farm->SaveToBytes() != first)
        abort();
    host.farm->OnIdle();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Host host;
    std::vector<uint8_t> bytes(data, data + size);
    LoadFile(host, bytes);
    if (bytes.size() >= 20) {
        const DWORD length = static_cast<DWORD>(bytes.size());
        const DWORD sum = QUI::Dock::LayoutCheckSum(bytes.data() + 20, bytes.size() - 20);
        for (int i = 0; i < 4; ++i) {
            bytes[12 + i] = uint8_t(length >> (8 * i));
            bytes[16 + i] = uint8_t(sum >> (8 * i));
        }
        LoadFile(host, bytes);
    }
    return 0;
}
