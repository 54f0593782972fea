# The player over the probe folder at a fixed step: it ends 0, prints no error line, and the probe reports
# every check passed.
#   cmake -DPLAYER=<HalvoPlayer> -DDATA=<probe Data folder> -DUSER=<scratch user root> -P CheckContentProbe.cmake
file(REMOVE_RECURSE ${USER})
execute_process(COMMAND ${CMAKE_COMMAND} -E env MONO_DEBUG=no-gdb-backtrace ${PLAYER} --data ${DATA} --frames 120
                        --fixed-delta 0.015625 --headless --user-root ${USER}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
set(all "${output}${errors}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the player ended ${status}:\n${all}")
endif()
string(REGEX MATCH "Content probe: [0-9]+ passed, [0-9]+ failed" report "${all}")
if(NOT report)
    message(FATAL_ERROR "the probe did not finish:\n${all}")
endif()
if(NOT report MATCHES " 0 failed$" OR report MATCHES ": 0 passed")
    message(FATAL_ERROR "${report}:\n${all}")
endif()
string(FIND "${all}" "Content probe FAILED" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "a probe check failed:\n${all}")
endif()
# Every logged line ends with its source; the only ones allowed are the probe's own Debug.Log lines.
string(REGEX MATCHALL "\\(Filename: [^)]*\\)" sources "${all}")
foreach(source ${sources})
    if(NOT source STREQUAL "(Filename: Runtime/ExportGenerated/DebugBindings Line: 33)")
        message(FATAL_ERROR "the run logged an error or warning ${source}:\n${all}")
    endif()
endforeach()
message("${report}")
