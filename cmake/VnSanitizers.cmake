# Sanitizer and fuzz builds of the whole project (see CMakePresets.json):
#   VN_SANITIZE  sanitizers for every target, e.g. "address;undefined"
#   VN_BUILD_FUZZ  the fuzz targets under fuzz/ (clang's libFuzzer), with
#                 every library they reach instrumented for coverage

set(VN_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address;undefined")
option(VN_BUILD_FUZZ "Build the fuzz targets of the readers of outside bytes (clang with libFuzzer)" OFF)

if(VN_SANITIZE)
  list(JOIN VN_SANITIZE "," vn_sanitizers)
  add_compile_options(-fsanitize=${vn_sanitizers} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${vn_sanitizers})
  if("undefined" IN_LIST VN_SANITIZE)
    # The framework calls members on null objects on purpose (GetSafeHwnd and
    # friends answer for them, hence -fno-delete-null-pointer-checks), so the
    # null check stays off; a real null dereference still stops the run under
    # AddressSanitizer. Anything else undefined stops the run where it happens.
    add_compile_options(-fno-sanitize=null -fno-sanitize-recover=all)
    add_link_options(-fno-sanitize-recover=all)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      # clang also checks the type of each function called through a pointer.
      # The dialog manager calls the common dialogs' hook procedures through the
      # dialog procedure's type, as the system's interface has them; that one
      # place is suppressed (cmake/ubsan-suppressions.txt), so this check reports
      # and goes on, and UBSAN_OPTIONS=halt_on_error=1 (the asan test preset,
      # fuzz/run) stops the run at any other report.
      add_compile_options(-fsanitize-recover=function)
    endif()
  endif()
endif()

if(VN_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VN_BUILD_FUZZ needs clang and libFuzzer (the asan preset: cmake --preset asan)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  # clang's own warnings that the code base, written for g++, does not follow;
  # its checks of null 'this' are the framework's (see above).
  add_compile_options(-Wno-unknown-warning-option -Wno-inconsistent-missing-override -Wno-overloaded-virtual
                      -Wno-tautological-undefined-compare)
endif()
