pkg_check_modules(LIBGPHOTO2 REQUIRED IMPORTED_TARGET libgphoto2)

# Ending the processes that claim a camera is a matter of the operating system; another system's
# layer goes beside the Linux one as claiming_processes_<system>.cpp.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(gphoto_claiming_processes gphoto/claiming_processes_linux.cpp)
else()
    message(FATAL_ERROR "tessaline_cameras: no layer that frees claimed cameras on ${CMAKE_SYSTEM_NAME}")
endif()

list(APPEND cameras_sources
    gphoto/cam_id.h
    gphoto/gphoto_exception.cpp gphoto/gphoto_exception.h
    gphoto/driver_folders.cpp gphoto/driver_folders.h
    gphoto/claiming_processes.h ${gphoto_claiming_processes}
    gphoto/gphoto.cpp gphoto/gphoto.h
    gphoto/camera_values.cpp gphoto/camera_values.h
    gphoto/camera_file_name.cpp gphoto/camera_file_name.h
    gphoto/camera.cpp gphoto/camera_capture.cpp gphoto/camera_config.cpp gphoto/camera_liveview.cpp gphoto/camera.h
    gphoto/gphoto_thread.cpp gphoto/gphoto_thread.h
    gphoto/tether_thread.cpp gphoto/tether_thread.h
    gphoto/download_thread.cpp gphoto/download_thread.h
    gphoto/software_liveview_thread.cpp gphoto/software_liveview_thread.h)
list(APPEND cameras_libs PkgConfig::LIBGPHOTO2 ov_video)
