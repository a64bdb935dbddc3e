# s3rver, an S3-compatible server in Node.js, is the real peer of the S3 upload tests and of
# the S3 benchmark. It is installed from npm into the build tree, pinned by
# tests/peers/s3rver/package-lock.json, the first time a target that needs it is built:
#
#   tessaline_s3rver(<target>)   # <target> depends on the install and gets S3RVER_SCRIPT
#
# The tests start it themselves on 127.0.0.1, port 0, only for the cases that need it.
set(TESSALINE_S3RVER_DIR ${CMAKE_BINARY_DIR}/s3rver)
set(TESSALINE_S3RVER_SCRIPT ${TESSALINE_S3RVER_DIR}/node_modules/s3rver/bin/s3rver.js)

function(tessaline_s3rver target)
    if(NOT TARGET s3rver_install)
        find_program(TESSALINE_NPM npm)
        find_program(TESSALINE_NODE node)
        if(NOT TESSALINE_NPM OR NOT TESSALINE_NODE)
            message(FATAL_ERROR "node and npm are needed for the S3 test peer (scripts/install-deps)")
        endif()
        set(source ${CMAKE_SOURCE_DIR}/tests/peers/s3rver)
        set(stamp ${TESSALINE_S3RVER_DIR}/installed.stamp)
        add_custom_command(OUTPUT ${stamp}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${TESSALINE_S3RVER_DIR}
            COMMAND ${CMAKE_COMMAND} -E copy ${source}/package.json ${source}/package-lock.json
                    ${TESSALINE_S3RVER_DIR}
            COMMAND ${TESSALINE_NPM} ci --prefix ${TESSALINE_S3RVER_DIR} --no-audit --no-fund
                    --loglevel=error
            COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
            DEPENDS ${source}/package.json ${source}/package-lock.json
            COMMENT "Installing the S3 test peer s3rver 3.7.1 from npm"
            VERBATIM)
        add_custom_target(s3rver_install DEPENDS ${stamp})
    endif()
    add_dependencies(${target} s3rver_install)
    target_compile_definitions(${target} PRIVATE
        S3RVER_SCRIPT="${TESSALINE_S3RVER_SCRIPT}" NODE_PROGRAM="${TESSALINE_NODE}")
endfunction()
