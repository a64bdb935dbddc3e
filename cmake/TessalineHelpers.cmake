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

# Whether the test runner gives each test a network namespace of its own here, for the user who
# configures. Where it cannot, the tests that run through it are run one at a time, whatever
# --parallel CTest is given: side by side on one loopback a test could meet another test's
# simulators. The runner's lock on the shared loopback keeps them apart too, but a test that waits
# for it spends its own time limit waiting.
if(TESSALINE_BUILD_TESTS)
    execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-test.sh --can-isolate
        RESULT_VARIABLE tessaline_test_isolation OUTPUT_QUIET ERROR_QUIET)
    if(tessaline_test_isolation EQUAL 0)
        set(TESSALINE_TESTS_ISOLATED ON)
    else()
        set(TESSALINE_TESTS_ISOLATED OFF)
        message(STATUS "No network namespaces for tests here (unshare --net needs root or user "
                       "namespaces, and ip from iproute2): the tests run one at a time")
    endif()
endif()

# The time limit and environment of a test that runs through cmake/run-test.sh. The limit counts
# from the runner's line "run-test: the test starts" (TIMEOUT_AFTER_MATCH): a test that waits for
# the shared loopback's lock, held by a test of another run or of another user, spends none of its
# own time waiting. CTest matches the expression against all of the test's output so far, where
# "^" is the start of that output, not of a line, and the runner may write lines before this one
# (where it finds no namespace, it says so): the expression takes the line at the start of any
# line, and never where a line of the test's quotes it. Until that line comes, CTest's limit
# allows for that wait: as long as the longest tests of another suite run before it on that lock;
# a lock that is not free by then is held by something stuck. QtTest's watchdog gets the test's
# limit (QTEST_FUNCTION_TIMEOUT, in ms): its own default of 300 s is one deadline that a starved
# watchdog thread carries across the rows of a test function, and would end a long test that
# CTest still gives time.
set(tessaline_test_lock_wait 14400)
function(tessaline_runner_test_properties name timeout)
    math(EXPR timeout_ms "${timeout} * 1000")
    math(EXPR timeout_with_lock "${timeout} + ${tessaline_test_lock_wait}")
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${timeout_with_lock}
        TIMEOUT_AFTER_MATCH "${timeout};(^|\n)run-test: the test starts"
        ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${timeout_ms};${ARGN}")
    if(NOT TESSALINE_TESTS_ISOLATED)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
endfunction()

# One QtTest executable registered with CTest. Every test runs offscreen with a private
# HOME and XDG folders, so that no test reaches the real settings store or app-data folder.
# TIMEOUT is 900 s unless given: CTest's limit has to hold on a machine whose every core is busy
# several times over, where a test that takes 10 to 30 s on a quiet machine has taken twenty to
# thirty times as long. A test that takes longer on a quiet machine gives a limit of its own,
# some 30 times that.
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
        set(ARG_TIMEOUT 900)
    endif()
    tessaline_runner_test_properties(${ARG_NAME} ${ARG_TIMEOUT}
        "QT_QPA_PLATFORM=offscreen;TESSALINE_SOURCE_DIR=${CMAKE_SOURCE_DIR};TESSALINE_BINARY_DIR=${CMAKE_BINARY_DIR};${tessaline_sanitizer_env};${ARG_ENV}")
endfunction()
