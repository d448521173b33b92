# The importer: models of other formats made object files, the one library that wire3dd and
# the web page both build (tools/CMakeLists.txt, web/CMakeLists.txt). Where it is included,
# meshoptimizer::meshoptimizer is a target already, and WIREDEMO_ASSIMP says whether Assimp's
# formats are read (natively) or refused (in the page).
set(importer_dir ${CMAKE_CURRENT_LIST_DIR})

# Object files as the tool sees them: their text form, the report of what a file holds, and
# the text splitting both share. Also used by the generator of the shipped models.
add_library(modeltext STATIC ${importer_dir}/ModelText.cpp ${importer_dir}/ObjectFileReport.cpp
            ${importer_dir}/TextLines.cpp)
target_include_directories(modeltext PUBLIC ${importer_dir})
target_link_libraries(modeltext PUBLIC scene geometry)

# The outlines and fitting every import shares, also measured by the benchmarks.
add_library(wire3dd_fit STATIC
  ${importer_dir}/wire3dd/import/Outline.cpp
  ${importer_dir}/wire3dd/import/Fit.cpp
  ${importer_dir}/wire3dd/import/Deviation.cpp
  ${importer_dir}/wire3dd/import/Looks.cpp
  ${importer_dir}/wire3dd/import/Upright.cpp
  ${importer_dir}/wire3dd/import/FitFeatures.cpp
  ${importer_dir}/wire3dd/import/FitChoice.cpp
  ${importer_dir}/wire3dd/import/Parallel.cpp
)
target_include_directories(wire3dd_fit PUBLIC ${importer_dir}/wire3dd/import)
target_link_libraries(wire3dd_fit PUBLIC meshoptimizer::meshoptimizer)
# The looks of many views and trials are measured on a few threads; the page works on one.
if(NOT EMSCRIPTEN)
  find_package(Threads REQUIRED)
  target_link_libraries(wire3dd_fit PUBLIC Threads::Threads)
endif()

# One file per model format; the table of them is in Importer.cpp. The screen sweep sizes an
# imported model for its place in the demo.
add_library(wire3dd_import STATIC
  ${importer_dir}/wire3dd/CommandLine.cpp
  ${importer_dir}/wire3dd/ScreenSweep.cpp
  ${importer_dir}/wire3dd/import/DenseReduction.cpp
  ${importer_dir}/wire3dd/import/Importer.cpp
  ${importer_dir}/wire3dd/import/ObjImport.cpp
)
target_include_directories(wire3dd_import PUBLIC ${importer_dir}/wire3dd
                                                 ${importer_dir}/wire3dd/import)
target_link_libraries(wire3dd_import PUBLIC wire3dd_fit modeltext app scene geometry platform)
if(WIREDEMO_ASSIMP)
  target_sources(wire3dd_import PRIVATE ${importer_dir}/wire3dd/import/AssimpImport.cpp)
  target_link_libraries(wire3dd_import PRIVATE assimp::assimp)
else()
  target_sources(wire3dd_import PRIVATE ${importer_dir}/wire3dd/import/NoAssimpImport.cpp)
endif()
