# Runs the player headless twice on the sample Data folder with --frames 12 --fixed-delta 0.25: both runs
# must end with status 0 and report the same clock, 12 frames of 0.25 s of real time and the game time the
# time manager makes of them (the frame after the level load keeps its time, the next takes the standard
# 0.02 s, the other ten 0.25 s each), and the sample scripts must log the same lines in both.
#   cmake -DPLAYER=... -DDATA=... -DWORK=... -P RunPlayerFixedDelta.cmake
file(REMOVE_RECURSE ${WORK})
set(expected_clock "Fixed delta 0.25 s: game time 2.520000 s, real time 3.000000 s")
set(runs_lines)
foreach(run 1 2)
    file(MAKE_DIRECTORY ${WORK}/run${run})
    execute_process(
        COMMAND ${PLAYER} --data ${DATA} --frames 12 --fixed-delta 0.25 --headless --user-root ${WORK}/run${run}
        RESULT_VARIABLE status
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors
        TIMEOUT 120
    )
    message("${output}${errors}")
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "HalvoPlayer ended with status ${status} in run ${run}")
    endif()
    string(REGEX MATCHALL "Fixed delta [^\n]*" clock_lines "${output}")
    if(NOT clock_lines STREQUAL expected_clock)
        message(FATAL_ERROR "Run ${run} reported \"${clock_lines}\", expected \"${expected_clock}\"")
    endif()
    string(REGEX MATCHALL "Sample[A-Za-z]*: [^\n]*" sample_lines "${output}")
    list(LENGTH sample_lines count)
    if(count EQUAL 0)
        message(FATAL_ERROR "Run ${run} logged no sample script lines")
    endif()
    list(APPEND runs_lines "${sample_lines}")
    set(lines_of_run${run} "${sample_lines}")
endforeach()
if(NOT lines_of_run1 STREQUAL lines_of_run2)
    message(FATAL_ERROR "The two runs logged different sample lines:\n${lines_of_run1}\n---\n${lines_of_run2}")
endif()
