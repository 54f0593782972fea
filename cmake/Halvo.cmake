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
    # Engine code gets both sanitizers at the configuration's optimisation. Test code (targets marked
    # HALVO_TEST_CODE) is built at -O0 with AddressSanitizer only: UBSan's checks and the optimiser cost
    # four times the compile time of a test file and check only the tests' own arithmetic. The objects
    # still link into one AddressSanitizer program (libstdc++ annotates no containers, so mixed objects
    # raise no false container-overflow reports).
    set(halvo_test_code "$<BOOL:$<TARGET_PROPERTY:HALVO_TEST_CODE>>")
    target_compile_options(halvo_options INTERFACE -fno-omit-frame-pointer
        "$<IF:${halvo_test_code},-fsanitize=address,-fsanitize=address$<COMMA>undefined>"
        "$<IF:${halvo_test_code},-O0,-fno-sanitize-recover=undefined>")
    target_link_options(halvo_options INTERFACE -fsanitize=address,undefined)
    # The sanitizers' per-check data would make four hundred thousand load-time relocations in each of
    # two hundred position-independent test programs; fixed-address programs resolve them at link time
    # and a test build takes a third less disk.
    target_link_options(halvo_options INTERFACE -no-pie)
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
# A test build links two hundred programs that each carry the engine, and the fuzz build seventeen: lld links
# them in well under half of ld.bfd's time (docs/test-budget.md). Release and benchmark builds keep the
# default linker.
if(HALVO_BUILD_TESTS OR HALVO_BUILD_FUZZ)
    find_program(HALVO_LLD NAMES ld.lld)
    if(HALVO_LLD)
        # Debug sections are most of what is left of each program; compressed, they cost no link time.
        target_link_options(halvo_options INTERFACE -fuse-ld=lld -Wl,--compress-debug-sections=zlib)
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

# halvo_add_shared_run_tests(TARGET LABEL label ENVIRONMENT variable [RUN_ENVIRONMENT variables]
#                            [OWN_PROCESS patterns...]): the cases of a GoogleTest executable that share an
# expensive start (a scripting runtime, a display) run in one process, the ctest entry TARGET (label
# <label>-run, environment RUN_ENVIRONMENT, else ENVIRONMENT); every case is still its own ctest entry (label
# <label>), which requires that run and reports the case's verdict and failure text from it
# (tests/tools/shared-run.sh). Cases matched by an OWN_PROCESS pattern (gtest wildcards) run in their
# own process as before. Entries for one case pull the shared run in (ctest adds fixture setups).
set(HALVO_SHARED_RUN_TOOL ${PROJECT_SOURCE_DIR}/tests/tools/shared-run.sh CACHE INTERNAL "")
function(halvo_add_shared_run_tests name)
    cmake_parse_arguments(ARG "" "LABEL;ENVIRONMENT;RUN_ENVIRONMENT" "OWN_PROCESS" ${ARGN})
    if(NOT ARG_RUN_ENVIRONMENT)
        set(ARG_RUN_ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    set(results ${CMAKE_CURRENT_BINARY_DIR}/${name}.cases)
    file(MAKE_DIRECTORY ${results})
    list(JOIN ARG_OWN_PROCESS "\n" own_lines)
    file(WRITE ${results}/own-process "${own_lines}\n")
    # Discovery and the case entries run through the tool, which answers a case from the shared run.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${HALVO_SHARED_RUN_TOOL};${results}")
    add_test(NAME ${name} COMMAND ${HALVO_SHARED_RUN_TOOL} ${results} --run $<TARGET_FILE:${name}>)
    # A shared run holds a whole suite: a high cost makes ctest start it before the single cases, so a
    # clean clone (no timing data yet) does not end on one long run with the other cores idle.
    set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${name}.run LABELS ${ARG_LABEL}-run
        ENVIRONMENT "${ARG_RUN_ENVIRONMENT}" TIMEOUT 1800 COST 1000)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}" LABELS ${ARG_LABEL} FIXTURES_REQUIRED ${name}.run)
endfunction()

# halvo_add_test(NAME SOURCES... [DEPS targets...] [COST n]): one GoogleTest executable, each case a ctest
# test. COST (ctest's scheduling weight) puts the cases of a slow suite first on a clean clone.
function(halvo_add_test name)
    cmake_parse_arguments(ARG "" "COST" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE halvo_options ${ARG_DEPS} halvo_test_main GTest::gtest GTest::gmock)
    set(cost "")
    if(ARG_COST)
        set(cost COST ${ARG_COST})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0" ${cost})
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
# The cases share the process's display: they run as one process (see halvo_add_shared_run_tests). After a
# whole suite's shaders, the leak checker's tracer can misread the dynamic TLS of Mesa's modules at exit
# and fault, so the shared run leaves out the tracking of __tls_get_addr blocks (the leak check stays on),
# as the fixed-function suites always do.
function(halvo_add_gl_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;OWN_PROCESS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE halvo_options ${ARG_DEPS} halvo_gl_test halvo_test_main GTest::gtest
                                          GTest::gmock)
    halvo_add_shared_run_tests(${name} LABEL gl ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
        RUN_ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
        OWN_PROCESS ${ARG_OWN_PROCESS})
endfunction()

# halvo_add_scripting_test(NAME SOURCES... [DEPS targets...]): a test executable that embeds the scripting
# runtime (one per process, shared by its cases; see docs/scripting-runtime.md). Built with the test
# configuration only: the sanitizer settings below are those the runtime needs, and the ThreadSanitizer
# and fuzz builds have none of these suites.
set(HALVO_SCRIPTING_LSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/scripting-lsan.supp CACHE INTERNAL "")
# The cases share the runtime, so they run as one process (see halvo_add_shared_run_tests); a case that needs
# a process of its own is named in OWN_PROCESS.
function(halvo_add_scripting_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;OWN_PROCESS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE halvo_options ${ARG_DEPS} halvo_scripting_test halvo_test_main
                          GTest::gtest GTest::gmock)
    # The sanitizer options the runtime needs are built into the suites (ScriptingTestRuntime.cpp), so a
    # suite run by hand behaves as under ctest.
    halvo_add_shared_run_tests(${name} LABEL scripting ENVIRONMENT "MONO_DEBUG=no-gdb-backtrace"
        OWN_PROCESS ${ARG_OWN_PROCESS})
endfunction()
