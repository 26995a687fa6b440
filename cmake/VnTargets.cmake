# Helpers shared by every folder's CMakeLists.

# vn_add_library(<target> [SHARED|STATIC] SOURCES ... [INCLUDE dirs...] [LINK libs...] [PRIVATE_LINK libs...])
# A library of one folder. Its include/ folder is its only public face; its
# src/ folder is private to it. A folder internal/ holds the few headers that
# named siblings may use: they link <target>_internal, which carries that
# folder only.
function(vn_add_library target)
  cmake_parse_arguments(A "STATIC" "" "SOURCES;INCLUDE;LINK;PRIVATE_LINK" ${ARGN})
  if(A_STATIC)
    add_library(${target} STATIC ${A_SOURCES})
  else()
    add_library(${target} SHARED ${A_SOURCES})
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/internal)
    add_library(${target}_internal INTERFACE)
    target_include_directories(${target}_internal INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/internal)
    target_link_libraries(${target} PRIVATE ${target}_internal)
  endif()
  if(A_INCLUDE)
    target_include_directories(${target} PUBLIC ${A_INCLUDE})
  endif()
  if(A_LINK)
    target_link_libraries(${target} PUBLIC ${A_LINK})
  endif()
  if(A_PRIVATE_LINK)
    target_link_libraries(${target} PRIVATE ${A_PRIVATE_LINK})
  endif()
endfunction()

# vn_add_test(<target> SOURCES ... LINK libs... [LABEL label])
# One GoogleTest executable; each test case becomes its own CTest entry,
# discovered when CTest runs rather than at build time. LABEL outside-bytes
# marks the tests of the readers of files and data from outside, which CI
# also runs in the sanitizer build (the target vn_outside_bytes_tests builds
# them all; ctest -L outside-bytes runs them).
function(vn_add_test target)
  cmake_parse_arguments(A "" "LABEL" "SOURCES;LINK" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LINK} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # The suites' own code is two thirds of the release build's compiling; at -O1
  # it compiles in two thirds of the time. The code under test keeps its -O2.
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O1>)
  # A list in ENVIRONMENT would be split on its way through test discovery, so
  # the fixture folder reaches the tests as a definition instead (and a test
  # carries one label at most).
  target_compile_definitions(${target} PRIVATE VN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  # Pictures a test makes for people to look at: build/pictures/<the test's folder under tests/>.
  file(RELATIVE_PATH pictures ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  set(pictures ${PROJECT_BINARY_DIR}/pictures/${pictures})
  file(MAKE_DIRECTORY ${pictures})
  target_compile_definitions(${target} PRIVATE VN_TEST_OUTPUT="${pictures}")
  set(properties ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  if(A_LABEL)
    list(APPEND properties LABELS ${A_LABEL})
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${properties}
    DISCOVERY_TIMEOUT 60)
  if(A_LABEL STREQUAL "outside-bytes")
    if(NOT TARGET vn_outside_bytes_tests)
      add_custom_target(vn_outside_bytes_tests)
    endif()
    add_dependencies(vn_outside_bytes_tests ${target})
  endif()
endfunction()

# vn_add_test_support()
# The library the tests share (tests/support): vn_test_support and
# vn_test_support_mfc_core. Made once, for the tests and the benchmarks alike.
function(vn_add_test_support)
  if(NOT TARGET vn_test_support)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_BINARY_DIR}/tests/support)
  endif()
endfunction()
