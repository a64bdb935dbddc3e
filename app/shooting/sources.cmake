# The shooting control is part of the main window's class: its sources join the main window's
# library. Each topic appends its own files here, one # Camera command sequence, camera roles, detail shots and interior panoramas.
list(APPEND TESSALINE_SHOOTING_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/camera_command_sequence.cpp
    ${CMAKE_CURRENT_LIST_DIR}/camera_roles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/detail_and_interior_shots.cpp
    ${CMAKE_CURRENT_LIST_DIR}/detail_and_interior_shots_early.cpp)
