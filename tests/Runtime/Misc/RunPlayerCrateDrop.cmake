# Runs the player headless on the sample Data folder long enough for the sample crate's script to log where
# the crate's rigid body stands after 180 frames: it must have fallen and rest on the floor's box, its
# centre half its size above the floor's top, within 1 cm.
#   cmake -DPLAYER=... -DDATA=... -DWORK=... -DREST_Y=... -P RunPlayerCrateDrop.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
    COMMAND ${PLAYER} --data ${DATA} --frames 200 --headless --user-root ${WORK}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 240
)
message("${output}${errors}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "HalvoPlayer ended with status ${status}")
endif()
string(REGEX MATCHALL "SampleCrate: position [^\n]*" lines "${output}")
list(LENGTH lines count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "The sample crate logged its position ${count} times, not once: ${lines}")
endif()
if(NOT lines MATCHES "^SampleCrate: position (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) dynamic$")
    message(FATAL_ERROR "The sample crate's line is not a dynamic body's position: ${lines}")
endif()
set(y ${CMAKE_MATCH_2})
# Compare in tenths of a millimetre: CMake's math is integer only.
string(REGEX REPLACE "^(-?)([0-9]+)\\.([0-9][0-9][0-9][0-9])$" "\\1\\2\\3" y_tenths "${y}")
string(REGEX REPLACE "^(-?)([0-9]+)\\.([0-9][0-9][0-9][0-9])$" "\\1\\2\\3" rest_tenths "${REST_Y}")
math(EXPR off "${y_tenths} - ${rest_tenths}")
if(off LESS -100 OR off GREATER 100)
    message(FATAL_ERROR "The sample crate stands at y = ${y}, not within 1 cm of ${REST_Y} on the floor")
endif()
