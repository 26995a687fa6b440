# Helpers shared by every folder's CMakeLists.

# vn_add_library(<target> [SHARED|STATIC] SOURCES ... [INCLUDE dirs...] [LINK libs...] [PRIVATE_LINK libs...])
# A library of one folder. Its include/ folder (when present) and the folder
# itself are public include directories.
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
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${A_INCLUDE})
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
  # A list in ENVIRONMENT would be split on its way through test discovery, so
  # the fixture folder reaches the tests as a definition instead (and a test
  # carries one label at most).
  target_compile_definitions(${target} PRIVATE VN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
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
