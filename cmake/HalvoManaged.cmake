# Managed assemblies: compiled by the Mono C# compiler at build time, with debug symbols. The runtime
# libraries and the compiler come from one Mono install, found through pkg-config.

find_package(PkgConfig REQUIRED)
pkg_check_modules(MONO REQUIRED IMPORTED_TARGET mono-2)
pkg_get_variable(HALVO_MONO_PREFIX mono-2 prefix)
pkg_get_variable(HALVO_MONO_SYSCONFDIR mono-2 sysconfdir)
get_filename_component(HALVO_MONO_PREFIX "${HALVO_MONO_PREFIX}" ABSOLUTE)
# The class libraries of the 4.x profile the runtime starts with.
set(HALVO_MONO_LIBRARY_FOLDER "${HALVO_MONO_PREFIX}/lib/mono/4.5" CACHE INTERNAL "")
set(HALVO_MONO_CONFIG_FOLDER "${HALVO_MONO_SYSCONFDIR}/mono" CACHE INTERNAL "")
find_program(HALVO_MCS mcs HINTS "${HALVO_MONO_PREFIX}/bin" REQUIRED)
find_program(HALVO_MONO mono HINTS "${HALVO_MONO_PREFIX}/bin" REQUIRED)

# The sample Data folder's Managed folder: the engine assembly and the class libraries it needs.
set(HALVO_MANAGED_FOLDER ${CMAKE_BINARY_DIR}/Data/Managed CACHE INTERNAL "The Managed folder of the sample data")
# Fixture and tool assemblies that are not part of the sample data.
set(HALVO_MANAGED_BUILD_FOLDER ${CMAKE_BINARY_DIR}/managed CACHE INTERNAL "")

# halvo_add_managed_assembly(NAME SOURCES... [REFERENCES refs...] [OUTPUT_DIRECTORY dir] [EXECUTABLE])
# Makes NAME.dll (NAME.exe with EXECUTABLE) and its .mdb symbols, and the target managed_NAME. A reference
# that names another assembly of this function is used by its path (and built first); any other is
# handed to mcs as it is (System.Xml, ...). The target's HALVO_MANAGED_FILE property is the output path.
function(halvo_add_managed_assembly name)
    cmake_parse_arguments(ARG "EXECUTABLE" "OUTPUT_DIRECTORY" "SOURCES;REFERENCES" ${ARGN})
    if(NOT ARG_OUTPUT_DIRECTORY)
        set(ARG_OUTPUT_DIRECTORY ${HALVO_MANAGED_BUILD_FOLDER})
    endif()
    if(ARG_EXECUTABLE)
        set(output ${ARG_OUTPUT_DIRECTORY}/${name}.exe)
        set(kind exe)
    else()
        set(output ${ARG_OUTPUT_DIRECTORY}/${name}.dll)
        set(kind library)
    endif()
    set(reference_flags)
    set(reference_depends)
    foreach(ref ${ARG_REFERENCES})
        if(TARGET managed_${ref})
            get_target_property(ref_file managed_${ref} HALVO_MANAGED_FILE)
            list(APPEND reference_flags -r:${ref_file})
            list(APPEND reference_depends managed_${ref} ${ref_file})
        else()
            list(APPEND reference_flags -r:${ref})
        endif()
    endforeach()
    set(sources)
    foreach(source ${ARG_SOURCES})
        get_filename_component(source ${source} ABSOLUTE)
        list(APPEND sources ${source})
    endforeach()
    add_custom_command(
        OUTPUT ${output} ${output}.mdb
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTPUT_DIRECTORY}
        COMMAND ${HALVO_MCS} -nologo -debug -target:${kind} -out:${output} ${reference_flags} ${sources}
        DEPENDS ${sources} ${reference_depends}
        COMMENT "Compiling the managed assembly ${name}"
        VERBATIM
    )
    add_custom_target(managed_${name} ALL DEPENDS ${output})
    set_target_properties(managed_${name} PROPERTIES HALVO_MANAGED_FILE ${output})
endfunction()

# halvo_add_aot_module(NAME ASSEMBLY path DEPENDS targets... [SEARCH_PATH folders...]): compiles the
# assembly ahead of time for full-AOT mode into a static object (${HALVO_MANAGED_BUILD_FOLDER}/aot/NAME.o)
# whose mono_aot_module_<NAME>_info the executable registers. The assembly's own folder and the search
# folders are where the compiler finds it and what it references. Float arithmetic keeps double
# precision, as in JIT mode. The target aot_NAME builds it; HALVO_AOT_OBJECT names the object. INTERP
# makes a module for full-AOT mode with the interpreter as fallback (the runtime refuses plain modules
# there); NAME may then differ from the assembly's name, whose module symbol the object keeps.
function(halvo_add_aot_module name)
    cmake_parse_arguments(ARG "INTERP" "ASSEMBLY" "DEPENDS;SEARCH_PATH" ${ARGN})
    set(mode full)
    if(ARG_INTERP)
        set(mode full,interp)
    endif()
    get_filename_component(assembly_folder ${ARG_ASSEMBLY} DIRECTORY)
    set(search ${assembly_folder} ${ARG_SEARCH_PATH})
    list(REMOVE_DUPLICATES search)
    string(REPLACE ";" ":" search "${search}")
    set(output ${HALVO_MANAGED_BUILD_FOLDER}/aot/${name}.o)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${HALVO_MANAGED_BUILD_FOLDER}/aot/temp-${name}
        # The compiler's temporary files go beside the object: left in the system's temporary folder,
        # every build would leave one there.
        COMMAND ${CMAKE_COMMAND} -E env MONO_PATH=${search}
                ${HALVO_MONO} -O=-float32
                --aot=${mode},static,outfile=${output},temp-path=${HALVO_MANAGED_BUILD_FOLDER}/aot/temp-${name}
                ${ARG_ASSEMBLY}
        DEPENDS ${ARG_DEPENDS} ${ARG_ASSEMBLY}
        COMMENT "Compiling ${name} ahead of time"
        VERBATIM
    )
    add_custom_target(aot_${name} DEPENDS ${output})
    set_target_properties(aot_${name} PROPERTIES HALVO_AOT_OBJECT ${output})
endfunction()
