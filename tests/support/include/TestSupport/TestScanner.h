// SANE's own "test" backend as the scanner of a test program. The scanner
// service reads the name of its configuration folder once a process, so one
// private folder serves the whole program and each test rewrites its files:
// a backend list naming "test" gives the test scanner, an empty one no
// scanner at all.
#pragma once

#include <TestSupport/TempFolder.h>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace TestSupport {

// SANE's test backend writes past the buffer it makes for a device's name
// when it opens the device (an overrun inside the backend, not in the
// program); under AddressSanitizer no acquisition through it can run.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kTestScannerOverrunsUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kTestScannerOverrunsUnderSanitizer = true;
#else
inline constexpr bool kTestScannerOverrunsUnderSanitizer = false;
#endif
#else
inline constexpr bool kTestScannerOverrunsUnderSanitizer = false;
#endif

inline void UseTestScanner(const std::string& testConf, bool withScanner = true)
{
    static TempFolder folder;
    static bool pinned = false;
    if (!pinned) {
        // Kept loaded for the program's life, so that what the backend keeps
        // (its reader's buffer) stays traceable to it for the leak checker.
        for (const char* dir : { "/usr/lib/x86_64-linux-gnu/sane", "/usr/lib/aarch64-linux-gnu/sane", "/usr/lib/sane",
                                 "/usr/lib64/sane" })
            if (dlopen((std::string(dir) + "/libsane-test.so.1").c_str(), RTLD_NOW | RTLD_NODELETE)) {
                pinned = true;
                break;
            }
    }
    setenv("SANE_CONFIG_DIR", folder.Root().c_str(), 1);
    std::ofstream(folder.Native("dll.conf")) << (withScanner ? "test\n" : "");
    // The loaded backend keeps what an earlier file set: every setting is
    // written, the test's own lines after (the later line wins).
    std::ofstream(folder.Native("test.conf"))
        << "mode Gray\ndepth 8\nhand-scanner false\nthree-pass false\nthree-pass-order RGB\nresolution 50.0\n"
           "test-picture \"Solid black\"\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n"
        << testConf;
}

} // namespace TestSupport
