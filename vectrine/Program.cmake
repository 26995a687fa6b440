# The program Vectrine: only its start is its own (main.cpp); everything
# else is in the program's libraries (VectrineProgram, over VectrineModel),
# which call the maker's user-interface library.
# Its localised resources are built beside it.
target_link_libraries(VectrineProgram PUBLIC QuarnUIU)
add_executable(Vectrine ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp)
target_link_libraries(Vectrine PRIVATE VectrineProgram)
add_dependencies(Vectrine VectrineLoc)
# The program's own copy of its resources, used when the localised library
# cannot be loaded.
vn_target_resources(Vectrine ${PROJECT_SOURCE_DIR}/resources/Vectrine/Vectrine.rc)
