# One scene drive in the player over the game folder at the drives' fixed step, from a fresh user root: the
# player ends with the expected status and its output holds the expected line (a regular expression).
#   cmake -DPLAYER=<HalvoPlayer> -DDATA=<game Data> -DUSER=<scratch user root> -DDRIVE=<ASSEMBLY:CLASS>
#         -DFRAMES=<cap> -DSTATUS=<exit status> -DEXPECTED=<regex> -P CheckSceneDrive.cmake
file(REMOVE_RECURSE ${USER})
execute_process(COMMAND ${CMAKE_COMMAND} -E env MONO_DEBUG=no-gdb-backtrace HALVO_HEADLESS=1 ${PLAYER} --data ${DATA}
                        --user-root ${USER} --fixed-delta 0.015625 --frames ${FRAMES} --drive ${DRIVE}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
set(all "${output}${errors}")
if(NOT status EQUAL STATUS)
    message(FATAL_ERROR "the player ended ${status}, not ${STATUS}:\n${all}")
endif()
if(NOT all MATCHES "${EXPECTED}")
    message(FATAL_ERROR "the output lacks '${EXPECTED}':\n${all}")
endif()
# A drive that passes passes cleanly: no exception escaped a script on the way.
if(STATUS EQUAL 0 AND all MATCHES "Exception")
    message(FATAL_ERROR "a script threw during the drive:\n${all}")
endif()
# A drive's screenshot, when the test names one, is written whole by the time the player ends.
if(DEFINED ENV{HALVO_DRIVE_SCREENSHOT} AND NOT EXISTS $ENV{HALVO_DRIVE_SCREENSHOT})
    message(FATAL_ERROR "the drive's screenshot $ENV{HALVO_DRIVE_SCREENSHOT} was not written:\n${all}")
endif()
message("${CMAKE_MATCH_0}")
