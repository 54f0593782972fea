# Runs the player on the sample Data folder with a user root below a regular file, so its Documents folder
# cannot exist and the screenshot cannot be written (permissions would not stop a test running as root).
# The player must say so and end with status 3 instead of claiming the file.
#   cmake -DPLAYER=... -DDATA=... -DWORK=... -P RunPlayerWithUnwritableScreenshot.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/not-a-folder "a regular file\n")
set(root ${WORK}/not-a-folder/user)
execute_process(
    COMMAND ${PLAYER} --data ${DATA} --frames 3 --screenshot lost.png --user-root ${root}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 120
)
message("${output}${errors}")
if(NOT status EQUAL 3)
    message(FATAL_ERROR "HalvoPlayer ended with status ${status}, not 3, for a screenshot it could not write")
endif()
if(NOT "${output}${errors}" MATCHES "Failed to store screen shot")
    message(FATAL_ERROR "HalvoPlayer did not log the failed screenshot")
endif()
if(NOT output MATCHES "Ran 3 frames; the screenshot ${root}/Documents/lost.png was not written\n")
    message(FATAL_ERROR "HalvoPlayer did not report the screenshot it could not write")
endif()
if(output MATCHES "; screenshot ")
    message(FATAL_ERROR "HalvoPlayer claimed the screenshot it could not write")
endif()
file(REMOVE_RECURSE ${WORK})
