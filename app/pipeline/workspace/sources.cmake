# The workspace folder tree and the watches over it (file_copier), with the file-system access
# they share.
list(APPEND pipeline_sources
    workspace/file_copier.cpp
    workspace/file_copier_panorama.cpp
    workspace/file_copier_finalize.cpp
    workspace/file_copier_metadata.cpp
    workspace/finalisation_journal.cpp
    workspace/workspace_scanner.cpp
    workspace/file_operations.cpp)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    list(APPEND pipeline_sources workspace/file_operations_linux.cpp)
else()
    message(FATAL_ERROR "tessaline_pipeline: no file-system layer for ${CMAKE_SYSTEM_NAME}")
endif()
list(APPEND pipeline_libs ov_exiftool zbk_json)
# Interior panoramas are cut into viewer tiles on file_copier's tile thread.
list(APPEND pipeline_libs ov_pannellum)
