# The fuzz targets' sources, shared by the fuzz build and the replay test of the ordinary one.
set(fuzz_target_sources
  ${CMAKE_CURRENT_LIST_DIR}/AssimpImportFuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DecimalFuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModelTextFuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjImportFuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjectFileFuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FuzzSupport.cpp
)
