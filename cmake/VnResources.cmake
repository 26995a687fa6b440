# Resources of modules, compiled by vnrc (buildtools/rc).
#
# vn_add_resource_library(<Name> <script.rc> [INCLUDE dirs...] [DEPENDS files...] [DEFINES n=v...])
#   Builds the localised resource library lib<Name>.so from a script: a
#   shared library that holds only the script's resources and registers them
#   with its own module when loaded (LoadLibrary("<Name>.dll")).
#
# vn_target_resources(<target> <script.rc> [INCLUDE dirs...] [DEPENDS files...] [DEFINES n=v...])
#   Compiles a script into an existing executable or library: that module's
#   own resources, which the resource look-ups fall back to.
#
# Files the script includes or refers to (headers, bitmaps, icons) are found
# by vnrc and tracked through a depfile; DEPENDS adds any others.

function(_vn_compile_resources out_var tag script)
  cmake_parse_arguments(A "" "" "INCLUDE;DEPENDS;DEFINES" ${ARGN})
  get_filename_component(script_abs ${script} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/vnres/${tag}.cpp)
  set(dep ${CMAKE_CURRENT_BINARY_DIR}/vnres/${tag}.d)
  set(args)
  foreach(dir ${A_INCLUDE})
    get_filename_component(dir_abs ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND args -I ${dir_abs})
  endforeach()
  foreach(def ${A_DEFINES})
    list(APPEND args -D ${def})
  endforeach()
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/vnres)
  add_custom_command(
    OUTPUT ${out}
    COMMAND $<TARGET_FILE:vnrc> ${args} --tag ${tag} --depfile ${dep} -o ${out} ${script_abs}
    DEPENDS vnrc ${script_abs} ${A_DEPENDS}
    DEPFILE ${dep}
    COMMENT "Compiling resources ${script}"
    VERBATIM)
  # The generated file is self-contained; keeping it out of unity batches
  # keeps its large data out of other translation units.
  set_source_files_properties(${out} PROPERTIES GENERATED TRUE SKIP_UNITY_BUILD_INCLUSION ON)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()

function(vn_add_resource_library name script)
  _vn_compile_resources(source ${name} ${script} ${ARGN})
  add_library(${name} SHARED ${source})
  target_link_libraries(${name} PRIVATE platform_win32)
endfunction()

function(vn_target_resources target script)
  get_filename_component(stem ${script} NAME_WE)
  _vn_compile_resources(source ${target}_${stem} ${script} ${ARGN})
  target_sources(${target} PRIVATE ${source})
  target_link_libraries(${target} PRIVATE platform_win32)
endfunction()
