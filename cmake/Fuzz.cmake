# -DTINSELPICK_FUZZ=ON (with clang) builds the libFuzzer targets of tests/fuzz, with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the project's code instrumented for coverage. Use a build folder of its own:
#
#     CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTINSELPICK_FUZZ=ON
#     cmake --build build-fuzz --target tinselpick_fuzzers
#     build-fuzz/fuzz/fuzz_draw tests/fuzz/corpus/draw      (see tests/fuzz/run.sh)

option(TINSELPICK_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(TINSELPICK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TINSELPICK_FUZZ needs clang (CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL include ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzzers.cmake)
endif()
