# The Pannellum viewer package from npm, pinned, installed into the build tree for the tests and
# benchmarks that run the real viewer or its tile generator script. Its install scripts are not
# run. Defines the target pannellum_viewer and the variable PANNELLUM_VIEWER_DIR (the package
# folder with build/pannellum.htm and utils/multires/generate.py).
set(PANNELLUM_VIEWER_VERSION 2.5.7)
set(PANNELLUM_VIEWER_PREFIX ${CMAKE_BINARY_DIR}/npm/pannellum-${PANNELLUM_VIEWER_VERSION})
set(PANNELLUM_VIEWER_DIR ${PANNELLUM_VIEWER_PREFIX}/node_modules/pannellum)
if(NOT TARGET pannellum_viewer)
    find_program(NPM_PROGRAM npm REQUIRED)
    set(pannellum_viewer_stamp ${PANNELLUM_VIEWER_PREFIX}/installed.stamp)
    add_custom_command(OUTPUT ${pannellum_viewer_stamp}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PANNELLUM_VIEWER_PREFIX}
        COMMAND ${NPM_PROGRAM} install --prefix ${PANNELLUM_VIEWER_PREFIX} --no-audit --no-fund
                --ignore-scripts --no-package-lock --no-save
                pannellum@${PANNELLUM_VIEWER_VERSION}
        COMMAND ${CMAKE_COMMAND} -E touch ${pannellum_viewer_stamp}
        COMMENT "Installing the Pannellum viewer ${PANNELLUM_VIEWER_VERSION} from npm"
        VERBATIM)
    add_custom_target(pannellum_viewer DEPENDS ${pannellum_viewer_stamp})
endif()
