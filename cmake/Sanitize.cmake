# -DTINSELPICK_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer; ctest then runs
# the whole suite under them, and any report fails the test that caused it. Use a build folder of its own
# (scripts/test.sh uses build-asan).

option(TINSELPICK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(TINSELPICK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)

    # ctest reads this file before it runs any test, so every test inherits the settings, whichever folder
    # declared it.
    set(env_file ${PROJECT_BINARY_DIR}/SanitizerEnvironment.cmake)
    file(WRITE ${env_file}
         "set(ENV{ASAN_OPTIONS} \"detect_leaks=1:detect_stack_use_after_return=1\")\n"
         "set(ENV{LSAN_OPTIONS} \"suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/lsan.supp:print_suppressions=0\")\n"
         "set(ENV{UBSAN_OPTIONS} \"print_stacktrace=1:halt_on_error=1\")\n")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endif()
