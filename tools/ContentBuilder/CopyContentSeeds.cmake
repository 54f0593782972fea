# Copies the game's serialized files into a seed corpus, each under a "content-" name.
#   cmake -DDATA=<game Data folder> -DSEEDS=<corpus folder> -P CopyContentSeeds.cmake
file(GLOB files LIST_DIRECTORIES false ${DATA}/mainData ${DATA}/level* ${DATA}/sharedassets*.assets
     ${DATA}/resources.assets)
if(NOT files)
    message(FATAL_ERROR "no serialized files in ${DATA}")
endif()
foreach(file ${files})
    get_filename_component(name ${file} NAME)
    string(REPLACE " " "-" name "${name}")
    configure_file(${file} ${SEEDS}/content-${name} COPYONLY)
endforeach()
