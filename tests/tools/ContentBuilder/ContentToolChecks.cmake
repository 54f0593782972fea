# What the content tool's checks share: a scratch folder holding the build's Managed folder, and a run of
# the tool held to its status and output. Included by the check scripts, which set TOOL and MANAGED.

function(prepare folder)
    file(REMOVE_RECURSE ${folder})
    file(MAKE_DIRECTORY ${folder})
    file(COPY ${MANAGED}/ DESTINATION ${folder}/Managed)
endfunction()

# Runs the tool; its status must be the expected one, its output hold each of the texts (a list) and no
# sanitizer report (a leak found at exit ends the process with status 1, as a refusal does).
function(run_tool expected_status texts)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env MONO_DEBUG=no-gdb-backtrace ${TOOL} ${ARGN}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(NOT status EQUAL expected_status)
        message(FATAL_ERROR "halvo-content ${ARGN} ended ${status}, not ${expected_status}:\n${output}${errors}")
    endif()
    if("${output}${errors}" MATCHES "(ERROR: [A-Za-z]+Sanitizer|: runtime error: )")
        message(FATAL_ERROR "halvo-content ${ARGN} printed a sanitizer report:\n${output}${errors}")
    endif()
    foreach(text IN LISTS texts)
        string(FIND "${output}${errors}" "${text}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "halvo-content ${ARGN} did not say: ${text}\n${output}${errors}")
        endif()
    endforeach()
endfunction()
