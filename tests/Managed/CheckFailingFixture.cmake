# Runs the case host on the fixtures made to fail; each run must fail and its report name every failure.
#   cmake -DHOST=<managed_case_host> -DASSEMBLY=<HalvoFailingCases.dll> -P CheckFailingFixture.cmake

function(run_fixture class out_var)
    set(ENV{HALVO_CASE_ASSEMBLY} ${ASSEMBLY})
    set(ENV{HALVO_CASE_CLASS} ${class})
    execute_process(COMMAND ${HOST} --gtest_filter=ManagedCaseHost.RunFixtureClass
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    message("${output}${errors}")
    if(result EQUAL 0)
        message(FATAL_ERROR "the host reported the failing fixture ${class} as passing")
    endif()
    set(${out_var} "${output}" PARENT_SCOPE)
endfunction()

function(expect_text output text)
    string(FIND "${output}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the report lacks the text: ${text}")
    endif()
endfunction()

function(expect_no_text output text)
    string(FIND "${output}" "${text}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "the report holds the text: ${text}")
    endif()
endfunction()

run_fixture(FailingFixture output)
expect_text("${output}" "FAILED FailingFixture.FailsACheck\n  the text: expected \"abc\", got \"abd\"\n")
expect_text("${output}" "FAILED FailingFixture.Throws\n  threw System.InvalidOperationException: the case gave up\n")
expect_no_text("${output}" "FailingFixture.Passes")
expect_no_text("${output}" "a check that holds")
expect_text("${output}" "\n1 passed, 2 failed\n")

run_fixture(BadTableFixture output)
expect_text("${output}" "FAILED BadTableFixture.Doubles\n  row 2: expected 5, got 4\n  row 4: expected 9, got 8\n  row 5: expected 11, got 10\n")
expect_text("${output}" "\n0 passed, 1 failed\n")

# A class the assembly lacks fails too.
run_fixture(NoSuchFixture output)
expect_text("${output}" "No fixture class NoSuchFixture in HalvoFailingCases\n0 passed, 1 failed\n")
