# The window's side of the shooting control: the MainWindow methods that show a shot and drive
# its controller (app/shooting), the camera command sequence, the camera roles, the detail and
# interior shots, the post-processing panel and the finalisation. They join the main window's
# library. Each topic appends its own files here, one list(APPEND ...) per topic.
set(TESSALINE_SHOOTING_SOURCES)
list(APPEND TESSALINE_SHOOTING_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/sequence_engine.cpp ${CMAKE_CURRENT_LIST_DIR}/shot_start.cpp
    ${CMAKE_CURRENT_LIST_DIR}/turntable_move_buttons.cpp)
# Post-processing panel, web spin, completion and finalisation.
list(APPEND TESSALINE_SHOOTING_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/postprocess_panel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/postprocess_completion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/finalization.cpp)
# Camera command sequence, camera roles, detail shots and interior panoramas.
list(APPEND TESSALINE_SHOOTING_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/camera_command_sequence.cpp
    ${CMAKE_CURRENT_LIST_DIR}/camera_roles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/detail_and_interior_shots.cpp)
