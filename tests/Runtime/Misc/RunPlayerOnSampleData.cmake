# Runs the player on the sample Data folder for a few frames: it must end with status 0, load built-in
# resources by name from the folder's built-in resources file, and leave a screenshot in the Documents
# folder of a fresh user root that shows each camera's clear colour in its viewport and the sample meshes
# drawn where the cameras' matrices put them.
#   cmake -DPLAYER=... -DCHECKER=... -DDATA=... -DWORK=... -DWIDTH=... -DHEIGHT=... -P RunPlayerOnSampleData.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(builtins
    Mesh:Cube.fbx Mesh:New-Sphere.fbx Mesh:New-Capsule.fbx Mesh:New-Cylinder.fbx Mesh:New-Plane.fbx
    Material:Default-Diffuse.mat Material:Font.mat)
set(builtin_options)
foreach(builtin ${builtins})
    list(APPEND builtin_options --load-builtin ${builtin})
endforeach()
execute_process(
    COMMAND ${PLAYER} --data ${DATA} --frames 4 --screenshot sample.png --user-root ${WORK} ${builtin_options}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 120
)
message("${output}${errors}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "HalvoPlayer ended with status ${status}")
endif()
# The sample starts clean: no engine error or warning (each ends with its source file) on the way.
if("${output}${errors}" MATCHES "\\(Filename: ")
    message(FATAL_ERROR "HalvoPlayer logged an error or warning on the sample data")
endif()
if(NOT output MATCHES "Initialize engine version: 4.0.0f7\n")
    message(FATAL_ERROR "HalvoPlayer did not print the version line")
endif()
foreach(builtin ${builtins})
    string(REPLACE ":" ";" parts ${builtin})
    list(GET parts 0 class)
    list(GET parts 1 name)
    string(REGEX REPLACE "\\.[^.]*$" "" object_name ${name})
    if(NOT output MATCHES "Built-in resource ${class} ${name}: ${class} \"${object_name}\"\n")
        message(FATAL_ERROR "HalvoPlayer did not load the built-in ${class} ${name}")
    endif()
endforeach()
set(shot ${WORK}/Documents/sample.png)
if(NOT EXISTS ${shot})
    message(FATAL_ERROR "HalvoPlayer wrote no screenshot at ${shot}")
endif()
file(READ ${shot} header LIMIT 8 HEX)
if(NOT header STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "The screenshot is not a PNG file")
endif()
execute_process(
    COMMAND ${CHECKER} ${shot} ${WIDTH} ${HEIGHT}
    RESULT_VARIABLE check_status
    OUTPUT_VARIABLE check_output
    ERROR_VARIABLE check_errors
    TIMEOUT 60
)
message("${check_output}${check_errors}")
if(NOT check_status EQUAL 0)
    message(FATAL_ERROR "The screenshot does not show the sample level's cameras")
endif()
file(REMOVE_RECURSE ${WORK})
