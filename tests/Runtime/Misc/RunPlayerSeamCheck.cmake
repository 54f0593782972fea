# Runs the player on the sample Data folder with --check-seams: it must list every seam of its start-up
# table as installed and end cleanly; an empty seam makes it list NOT INSTALLED, log the seam by name and
# fail its start-up.
#   cmake -DPLAYER=... -DDATA=... -DWORK=... -P RunPlayerSeamCheck.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
    COMMAND ${PLAYER} --data ${DATA} --frames 2 --check-seams --user-root ${WORK}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 120
)
message("${output}${errors}")
string(REGEX MATCHALL "Seam [^\n]*: installed\n" installed "${output}")
list(LENGTH installed installed_count)
if(output MATCHES "Seam [^\n]*: NOT INSTALLED" OR output MATCHES "The seam [^\n]* is not installed")
    message(FATAL_ERROR "The player started with a seam empty")
endif()
if(installed_count LESS 20)
    message(FATAL_ERROR "The player listed ${installed_count} installed seams, expected its whole table")
endif()
if(NOT status EQUAL 0)
    message(FATAL_ERROR "HalvoPlayer ended with status ${status}")
endif()
file(REMOVE_RECURSE ${WORK})
