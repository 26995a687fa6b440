// A second instance of the program for the clipboard tests: it puts data on
// the desktop's clipboard or reads what is there, through the framework's
// calls only, and answers on its standard output.
//
//   ole_clip_peer put <format name> <bytes>
//       Offers the format for delayed rendering and CF_UNICODETEXT, prints
//       "ready", then answers the lines of its standard input: "count"
//       prints "renders=N" (how often the format was rendered), "flush"
//       flushes the clipboard and prints "flushed", "quit" ends.
//   ole_clip_peer get <format name>
//       Prints "private=<bytes>" (or "private-missing") and "text=<text>"
//       (or "text-missing"), as read through COleDataObject and the Win32
//       clipboard calls.
#include <afxole.h>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

HGLOBAL MakeGlobal(const void *data, size_t n)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    if (void *p = GlobalLock(h)) {
        memcpy(p, data, n);
        GlobalUnlock(h);
    }
    return h;
}

class PeerSource : public COleDataSource {
public:
    PeerSource(CLIPFORMAT cf, std::string bytes, int *pRenders) : m_cf(cf), m_bytes(std::move(bytes)), m_pRenders(pRenders) {}
    BOOL OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL *phGlobal) override
    {
        if (lpFormatEtc->cfFormat != m_cf) return FALSE;
        ++*m_pRenders;
        *phGlobal = MakeGlobal(m_bytes.data(), m_bytes.size());
        return TRUE;
    }

private:
    CLIPFORMAT m_cf;
    std::string m_bytes;
    int *m_pRenders;
};

void Say(const std::string &line)
{
    printf("%s\n", line.c_str());
    fflush(stdout);
}

std::wstring Wide(const char *s) { return std::wstring(s, s + strlen(s)); }

int Put(CLIPFORMAT cf, const std::string &bytes)
{
    int renders = 0;
    auto *pSource = new PeerSource(cf, bytes, &renders);
    pSource->DelayRenderData(cf);
    const wchar_t text[] = L"from the peer \u00e9";
    pSource->CacheGlobalData(CF_UNICODETEXT, MakeGlobal(text, sizeof(text)));
    pSource->SetClipboard();
    Say("ready");
    std::string line;
    for (;;) {
        // The desktop's requests are served while waiting for the next line.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        pollfd pfd = { STDIN_FILENO, POLLIN, 0 };
        if (poll(&pfd, 1, 20) <= 0) continue;
        char c = 0;
        if (read(STDIN_FILENO, &c, 1) != 1) return 0;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line == "count") Say("renders=" + std::to_string(renders));
        else if (line == "flush") {
            COleDataSource::FlushClipboard();
            Say("flushed");
        } else if (line == "quit") return 0;
        line.clear();
    }
}

int Get(CLIPFORMAT cf)
{
    COleDataObject data;
    std::string out;
    if (data.AttachClipboard() && data.IsDataAvailable(cf)) {
        HGLOBAL h = data.GetGlobalData(cf);
        const char *p = h ? static_cast<const char *>(GlobalLock(h)) : nullptr;
        Say("private=" + std::string(p ? p : "", p ? GlobalSize(h) : 0));
        if (h) {
            GlobalUnlock(h);
            GlobalFree(h);
        }
    } else {
        Say("private-missing");
    }
    // The same clipboard through the Win32 calls.
    if (OpenClipboard(nullptr)) {
        HANDLE h = GetClipboardData(CF_UNICODETEXT);
        const auto *p = h ? static_cast<const wchar_t *>(GlobalLock(h)) : nullptr;
        if (p) {
            std::wstring text(p);
            GlobalUnlock(h);
            char utf8[256] = {};
            WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8, sizeof(utf8) - 1, nullptr, nullptr);
            Say(std::string("text=") + utf8);
        } else {
            Say("text-missing");
        }
        CloseClipboard();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) return 2;
    CLIPFORMAT cf = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(Wide(argv[2]).c_str()));
    if (strcmp(argv[1], "put") == 0 && argc == 4) return Put(cf, argv[3]);
    if (strcmp(argv[1], "get") == 0) return Get(cf);
    return 2;
}
