# The shooting control is part of the main window's class: its sources join the main window's
# library. Each topic appends its own files here, one list(APPEND ...) per topic.
set(TESSALINE_SHOOTING_SOURCES)
