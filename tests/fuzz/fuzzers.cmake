# Included by cmake/Fuzz.cmake once the libraries exist. libFuzzer targets, built into <build>/fuzz: one per
# parser of outside input, and the draw against its literal rule.
add_custom_target(tinselpick_fuzzers)

function(tinselpick_fuzzer name)
    add_executable(${name} ${PROJECT_SOURCE_DIR}/tests/fuzz/${name}.cpp)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(tinselpick_fuzzers ${name})
endfunction()

tinselpick_fuzzer(fuzz_draw tinselpick_draw)
tinselpick_fuzzer(fuzz_namelist tinselpick_files)
tinselpick_fuzzer(fuzz_textencoding tinselpick_files)
tinselpick_fuzzer(fuzz_helpfile Qt6::Core)
target_sources(fuzz_helpfile PRIVATE ${PROJECT_SOURCE_DIR}/src/shell/HelpFile.cpp)
target_include_directories(fuzz_helpfile PRIVATE ${PROJECT_SOURCE_DIR}/src)
tinselpick_fuzzer(fuzz_recovery tinselpick_recovery)
tinselpick_fuzzer(fuzz_truetype Qt6::Core)
target_sources(fuzz_truetype PRIVATE ${PROJECT_SOURCE_DIR}/src/printing/TrueTypeSubset.cpp)
target_include_directories(fuzz_truetype PRIVATE ${PROJECT_SOURCE_DIR}/src)
