# Compiler warnings for our own targets.
function(tessaline_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# A library of one layer: sources given, include root given (PUBLIC).
function(tessaline_add_library target)
    cmake_parse_arguments(ARG "" "INCLUDE_ROOT" "SOURCES;LIBS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${ARG_INCLUDE_ROOT})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    tessaline_warnings(${target})
endfunction()

# Sanitizer runs: what Qt itself leaks or does out of the sanitizers' sight, nothing of ours.
# Undefined behaviour fails the test instead of leaving a line in its output.
set(tessaline_sanitizer_env
    "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/sanitizers/lsan.supp"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
    "TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/sanitizers/tsan.supp")

# One QtTest executable registered with CTest. Every test runs offscreen with a private
# HOME and XDG folders, so that no test reaches the real settings store or app-data folder.
#   tessaline_add_test(NAME test_x SOURCES a.cpp LIBS ov_widgets [ENV VAR=value ...] [TIMEOUT s]
#                      [LAUNCHER command ...])
# A LAUNCHER runs inside the private folders and starts the test program, its last argument.
function(tessaline_add_test)
    cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "SOURCES;LIBS;ENV;LAUNCHER" ${ARGN})
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE Qt5::Test ${ARG_LIBS})
    target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    tessaline_warnings(${ARG_NAME})
    add_test(NAME ${ARG_NAME}
             COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-test.sh ${ARG_LAUNCHER}
                     $<TARGET_FILE:${ARG_NAME}>)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${ARG_NAME} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TESSALINE_SOURCE_DIR=${CMAKE_SOURCE_DIR};TESSALINE_BINARY_DIR=${CMAKE_BINARY_DIR};${tessaline_sanitizer_env};${ARG_ENV}")
endfunction()
