# One static library per source folder, a layer of docs/ARCHITECTURE.md
# ("Layers"). Sources are picked up from the folder itself, so adding a file
# needs no edit here. DEPS are public: only what a header of the layer
# includes; PRIVATE_DEPS what its sources alone use. PARTS names subfolders
# whose sources belong to the same library (a layer's parts; a subfolder that
# is a layer of its own is left out). A folder without sources yet gives an
# interface target, so that dependents link already.
function(izav_layer name dir)
    cmake_parse_arguments(L "" "" "DEPS;PRIVATE_DEPS;PARTS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    foreach(part IN LISTS L_PARTS)
        file(GLOB part_srcs CONFIGURE_DEPENDS ${dir}/${part}/*.cpp ${dir}/${part}/*.c)
        list(APPEND srcs ${part_srcs})
    endforeach()
    if(srcs)
        add_library(${name} STATIC ${srcs})
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
        # Every layer is linked into the program.
        izav_harden(${name})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${L_DEPS})
    endif()
endfunction()
