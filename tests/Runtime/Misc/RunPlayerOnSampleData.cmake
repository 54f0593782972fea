# Runs the player on the sample Data folder for a few frames: it must end with status 0 and leave its
# screenshot in the Documents folder of a fresh user root.
#   cmake -DPLAYER=... -DDATA=... -DWORK=... -P RunPlayerOnSampleData.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
    COMMAND ${PLAYER} --data ${DATA} --frames 4 --screenshot sample.png --user-root ${WORK}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 120
)
message("${output}${errors}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "HalvoPlayer ended with status ${status}")
endif()
if(NOT output MATCHES "Initialize engine version: 4.0.0f7\n")
    message(FATAL_ERROR "HalvoPlayer did not print the version line")
endif()
set(shot ${WORK}/Documents/sample.png)
if(NOT EXISTS ${shot})
    message(FATAL_ERROR "HalvoPlayer wrote no screenshot at ${shot}")
endif()
file(READ ${shot} header LIMIT 8 HEX)
if(NOT header STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "The screenshot is not a PNG file")
endif()
file(REMOVE_RECURSE ${WORK})
