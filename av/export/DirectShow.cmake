# The engine's DirectShow toolkit and push-source filter (av/engine/dshow,
# av/export/push, av/export/dx): one library beside QuarnAVU, because the
# media layer it calls loads Qt through the COM layer and the engine loads
# none. It joins QuarnAVU once COM stands in a library of its own.
file(GLOB_RECURSE DSHOW_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/push/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/dx/*.cpp
     ${PROJECT_SOURCE_DIR}/av/engine/dshow/*.cpp)
vn_add_library(QuarnAVDShowU SOURCES ${DSHOW_SOURCES} LINK QuarnAVU platform_media)
