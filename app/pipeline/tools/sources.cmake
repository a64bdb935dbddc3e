# Companion-program control: the process wrapper around a tool's IPC client. Where a tool's
# program lies inside its application bundle is the platform's business.
list(APPEND pipeline_sources
    tools/ipc_command.h
    tools/ipc_wrapper.h
    tools/ipc_wrapper.cpp)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    list(APPEND pipeline_sources tools/ipc_wrapper_linux.cpp)
else()
    message(FATAL_ERROR "tessaline_pipeline: no program-location layer for ${CMAKE_SYSTEM_NAME}")
endif()
list(APPEND pipeline_libs ov_ipc)
# file_copier's share of the companion programs (its wrappers and the crop-and-resize
# connection), and the shot parameters of a crop-and-resize task.
list(APPEND pipeline_sources
    tools/hotspot_source.h
    tools/tessaline_params.h
    tools/tessaline_params.cpp
    tools/tool_result_account.h
    tools/tool_result_account.cpp
    tools/web_spin_exports.h
    tools/web_spin_exports.cpp
    tools/file_copier_tools.cpp
    tools/file_copier_background_removal.cpp
    tools/file_copier_web_spin.cpp
    tools/file_copier_vasquill.cpp)
