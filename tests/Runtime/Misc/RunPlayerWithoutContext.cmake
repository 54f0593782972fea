# Runs the player on the sample Data folder where no drawing context can be made (the EGL loader is
# pointed at a vendor file that does not exist, so no display opens). The player must print the device
# failure line, draw no frame and end with status 1.
#   cmake -DPLAYER=... -DDATA=... -DWORK=... -P RunPlayerWithoutContext.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{__EGL_VENDOR_LIBRARY_FILENAMES} ${WORK}/no-such-vendor.json)
execute_process(
    COMMAND ${PLAYER} --data ${DATA} --frames 3 --screenshot never.png --user-root ${WORK}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 120
)
message("${output}${errors}")
if(NOT status EQUAL 1)
    message(FATAL_ERROR "HalvoPlayer ended with status ${status}, not 1, without a drawing context")
endif()
if(NOT output MATCHES "\n   gfx device intialization failed\n$")
    message(FATAL_ERROR "HalvoPlayer did not end with the device failure line")
endif()
if(output MATCHES "Ran [0-9]+ frames" OR EXISTS ${WORK}/Documents/never.png)
    message(FATAL_ERROR "HalvoPlayer ran frames without a device")
endif()
file(REMOVE_RECURSE ${WORK})
