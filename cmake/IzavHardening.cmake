# The hardening of the shipped binaries (the program, its layers and its two
# libraries), which parse files and answers from the network: Debian's
# defaults, as `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags` gives
# them - the stack protector on every function with an array or a local
# whose address is taken, the checked forms of the C library's string and
# memory functions (_FORTIFY_SOURCE, which needs the optimiser: not in a
# Debug build, nor beside the sanitizers, which check the same calls
# themselves), format strings checked, the relocations read-only and bound at
# start (full RELRO), and a position-independent program. scripts/check-package
# fails when the packaged binaries lack one of them.
include(CheckPIESupported)
check_pie_supported()

set(IZAV_HARDENING_COMPILE -fstack-protector-strong -Wformat -Werror=format-security)
if(NOT IZAV_SANITIZE AND NOT IZAV_FUZZ)
    list(APPEND IZAV_HARDENING_COMPILE $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
         $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
set(IZAV_HARDENING_LINK -Wl,-z,relro -Wl,-z,now)

function(izav_harden)
    foreach(target IN LISTS ARGN)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            continue()
        endif()
        target_compile_options(${target} PRIVATE ${IZAV_HARDENING_COMPILE})
        if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY")
            target_link_options(${target} PRIVATE ${IZAV_HARDENING_LINK})
        endif()
    endforeach()
endfunction()
