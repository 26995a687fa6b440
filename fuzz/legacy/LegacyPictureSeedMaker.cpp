// Writes the oldest format's pictures into the folder given: the full one,
// one of the first version and one for each object kind.
#include "LegacyPictureFixtures.h"

#include <cstdio>
#include <string>

namespace {

bool Write(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    using namespace LegacyPictureFixtures;
    bool ok = Write(folder + "full.txt", Full().Text());
    Picture first;
    first.header = "{{Vectrine Picture V1.0 }{";
    first.body = { "r {0,0 1000,2000}", "g {1 2} {3}", "o {1 0 { b{0,0,72000,72000} f {1 {c00FF00 t100}} } }" };
    ok = Write(folder + "first-version.txt", first.Text()) && ok;
    const std::vector<std::string> kinds = EveryKind();
    for (size_t i = 0; i < kinds.size(); ++i) {
        Picture one;
        one.body = { "o {1 " + kinds[i] + " }" };
        ok = Write(folder + "kind-" + std::to_string(i) + ".txt", one.Text()) && ok;
    }
    return ok ? 0 : 1;
}
