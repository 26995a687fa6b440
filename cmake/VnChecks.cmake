# Checks of the build's own rules, run by CTest beside the tests (scripts in
# cmake/checks/).
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# No POSIX, Qt or other backend header in the program's code or the maker's
# libraries, but for the exceptions listed with their reasons.
add_test(NAME BuildRules.ProgramAndLibrariesIncludeNoBackendHeaders
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/checks/backend_headers.py
        --root ${PROJECT_SOURCE_DIR} --allow ${CMAKE_CURRENT_LIST_DIR}/checks/backend_headers.allow)

# The program's and the engine's folders include only down their written
# orders, and the document model nothing from the program's user-interface
# folders, but for the exceptions listed with their reasons.
add_test(NAME BuildRules.ModelIncludesNoUserInterface
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/checks/layer_includes.py --check model-ui
        --root ${PROJECT_SOURCE_DIR} --allow ${CMAKE_CURRENT_LIST_DIR}/checks/layer_includes.allow)
add_test(NAME BuildRules.IncludesFollowTheFolderOrder
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/checks/layer_includes.py --check order
        --root ${PROJECT_SOURCE_DIR} --allow ${CMAKE_CURRENT_LIST_DIR}/checks/layer_includes.allow)

# No resource name of the program has two values in two areas' headers.
add_test(NAME BuildRules.ResourceNamesHaveOneValue
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/checks/resource_names.py --root ${PROJECT_SOURCE_DIR})

# vn_qt_link_chains(<target> <out_var>)
# Each chain of declared links (private or public, as CMake resolves them)
# from the target to a Qt library, as "a -> b -> Qt6::Widgets". The linker's
# --as-needed (Debian's default, but not in sanitizer builds) may drop such a
# library from the binary, so what a target declares is checked as well as
# what it loads.
function(vn_qt_link_chains target out_var)
  set(chains)
  set(seen ${target})
  set(work ${target})
  while(work)
    list(POP_FRONT work chain)
    string(REPLACE " -> " ";" names "${chain}")
    list(GET names -1 name)
    get_target_property(links ${name} LINK_LIBRARIES)
    get_target_property(interface ${name} INTERFACE_LINK_LIBRARIES)
    foreach(dep IN LISTS links interface)
      if(dep MATCHES "^\\$<LINK_ONLY:(.+)>$")
        set(dep ${CMAKE_MATCH_1})
      endif()
      if(NOT dep OR dep MATCHES "-NOTFOUND$" OR dep MATCHES "^\\$<")
        continue()
      endif()
      if(dep MATCHES "^Qt[0-9]*::" OR dep MATCHES "libQt[0-9]*")
        list(APPEND chains "${chain} -> ${dep}")
      elseif(TARGET ${dep})
        get_target_property(aliased ${dep} ALIASED_TARGET)
        if(aliased)
          set(dep ${aliased})
        endif()
        if(NOT dep IN_LIST seen)
          list(APPEND seen ${dep})
          list(APPEND work "${chain} -> ${dep}")
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out_var} ${chains} PARENT_SCOPE)
endfunction()

# The engine and the kernel and geometry libraries load no Qt library, by
# their own links or through any library of the build they need, and declare
# no link that would bring one.
set(vn_no_qt_targets QuarnAVU QuarnKernelU Quarn2DU platform_com platform_media)
foreach(target QuarnRasterU QuarnGDICoreU)
  if(TARGET ${target})
    list(APPEND vn_no_qt_targets ${target})
  endif()
endforeach()
set(vn_no_qt_files)
set(vn_qt_links "")
foreach(target ${vn_no_qt_targets})
  list(APPEND vn_no_qt_files $<TARGET_FILE:${target}>)
  vn_qt_link_chains(${target} chains)
  foreach(chain ${chains})
    string(APPEND vn_qt_links "${chain}\n")
  endforeach()
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/checks/qt-links.txt "${vn_qt_links}")
add_test(NAME BuildRules.EngineKernelAndGeometryLoadNoQt
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/checks/no_qt.py
        --declared ${CMAKE_BINARY_DIR}/checks/qt-links.txt ${vn_no_qt_files})

