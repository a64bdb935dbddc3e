# Fuzz targets over parsers of outside input.
#
#   tessaline_add_fuzz_target(NAME preset_bytes SOURCES fuzz_preset_bytes.cpp LIBS tessaline_config)
#
# A target is one source defining LLVMFuzzerTestOneInput (and optionally LLVMFuzzerInitialize).
# It always builds as fuzz_replay_<name>, a CTest test that feeds it every file under
# tests/fuzz/corpus/<name>/ (seeds and every input that once failed), so a regression shows in
# every test run without fuzzing. With -DTESSALINE_FUZZ=ON (clang only; scripts/fuzz configures
# such a tree) it also builds fuzz_<name>, the real libFuzzer program.
function(tessaline_add_fuzz_target)
    cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    set(corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${ARG_NAME})
    if(NOT EXISTS ${corpus})
        message(FATAL_ERROR "fuzz target ${ARG_NAME} has no corpus folder ${corpus}")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()

    add_executable(fuzz_replay_${ARG_NAME} ${ARG_SOURCES}
                   ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    target_link_libraries(fuzz_replay_${ARG_NAME} PRIVATE ${ARG_LIBS})
    target_include_directories(fuzz_replay_${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    tessaline_warnings(fuzz_replay_${ARG_NAME})
    add_test(NAME fuzz_replay_${ARG_NAME}
             COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-test.sh
                     $<TARGET_FILE:fuzz_replay_${ARG_NAME}> ${corpus})
    tessaline_runner_test_properties(fuzz_replay_${ARG_NAME} ${ARG_TIMEOUT}
        "QT_QPA_PLATFORM=offscreen;TESSALINE_SOURCE_DIR=${CMAKE_SOURCE_DIR};${tessaline_sanitizer_env};${ARG_ENV}")

    if(TESSALINE_FUZZ)
        add_executable(fuzz_${ARG_NAME} ${ARG_SOURCES})
        target_link_libraries(fuzz_${ARG_NAME} PRIVATE ${ARG_LIBS})
        target_include_directories(fuzz_${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
        target_link_options(fuzz_${ARG_NAME} PRIVATE -fsanitize=fuzzer)
        tessaline_warnings(fuzz_${ARG_NAME})
    endif()
endfunction()
