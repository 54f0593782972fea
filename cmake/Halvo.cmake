# Shared compile settings and helpers for Halvo targets.

add_library(halvo_options INTERFACE)
target_compile_options(halvo_options INTERFACE -Wall -Wextra)
target_include_directories(halvo_options INTERFACE ${PROJECT_SOURCE_DIR})
# __FILE__ names sources below the source root, as the log prints them.
target_compile_options(halvo_options INTERFACE -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
if(HALVO_WERROR)
    target_compile_options(halvo_options INTERFACE -Werror)
endif()
if(HALVO_SANITIZE)
    target_compile_options(halvo_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(halvo_options INTERFACE -fsanitize=address,undefined)
    target_compile_definitions(halvo_options INTERFACE HALVO_SANITIZED=1)
endif()
if(HALVO_TSAN)
    if(HALVO_SANITIZE OR HALVO_BUILD_FUZZ)
        message(FATAL_ERROR "HALVO_TSAN cannot be combined with AddressSanitizer (HALVO_SANITIZE, HALVO_BUILD_FUZZ)")
    endif()
    target_compile_options(halvo_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    # g++ warns that the sanitizer does not model fences; ours stand beside atomics that carry the ordering.
    target_compile_options(halvo_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
    target_link_options(halvo_options INTERFACE -fsanitize=thread)
    target_compile_definitions(halvo_options INTERFACE HALVO_TSAN=1)
endif()
set(HALVO_FUZZ_ENABLED OFF)
if(HALVO_BUILD_FUZZ)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # Every engine object carries the fuzzer's coverage hooks; only the fuzz targets link libFuzzer.
        target_compile_options(halvo_options INTERFACE
            -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
        target_link_options(halvo_options INTERFACE -fsanitize=address,undefined)
        target_compile_definitions(halvo_options INTERFACE HALVO_SANITIZED=1 HALVO_FUZZING=1)
        set(HALVO_FUZZ_ENABLED ON)
    else()
        message(WARNING "HALVO_BUILD_FUZZ needs clang (libFuzzer); no fuzz targets are built")
    endif()
endif()
if(HALVO_BUILD_TESTS)
    # Test builds keep asserts and the expensive validation checks on.
    target_compile_definitions(halvo_options INTERFACE HALVO_ASSERTS=1 HALVO_VALIDATION=1)
endif()

# halvo_add_library(NAME SOURCES... [DEPS targets...])
function(halvo_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC halvo_options ${ARG_DEPS})
endfunction()

# halvo_add_test(NAME SOURCES... [DEPS targets...]): one GoogleTest executable, each case a ctest test.
function(halvo_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE halvo_options ${ARG_DEPS} halvo_test_main GTest::gtest GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0")
endfunction()

# halvo_add_bench(NAME SOURCES... [DEPS targets...])
function(halvo_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE halvo_options ${ARG_DEPS} benchmark::benchmark)
endfunction()

# halvo_add_gl_test(NAME SOURCES... [DEPS targets...]): a GoogleTest executable over a real OpenGL ES
# context (tests/Runtime/GfxDevice/GLTestSupport.h), which turns Mesa's shader cache off and pins llvmpipe's
# thread count, so machines with different core counts run the same way. (One variable only: discovered
# tests get a list property cut at its first separator.)
function(halvo_add_gl_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE halvo_options ${ARG_DEPS} halvo_gl_test halvo_test_main GTest::gtest
                                          GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS gl ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0")
endfunction()

# halvo_add_scripting_test(NAME SOURCES... [DEPS targets...]): a test executable that embeds the scripting
# runtime (one per process, shared by its cases; see docs/scripting-runtime.md). Built with the test
# configuration only: the sanitizer settings below are those the runtime needs, and the ThreadSanitizer
# and fuzz builds have none of these suites.
set(HALVO_SCRIPTING_LSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/scripting-lsan.supp CACHE INTERNAL "")
function(halvo_add_scripting_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE halvo_options ${ARG_DEPS} halvo_scripting_test halvo_test_main
                          GTest::gtest GTest::gmock)
    # The sanitizer options the runtime needs are built into the suites (ScriptingTestRuntime.cpp), so a
    # suite run by hand behaves as under ctest.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "MONO_DEBUG=no-gdb-backtrace" LABELS scripting)
endfunction()
