# Third-party libraries as imported targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(ODBC REQUIRED IMPORTED_TARGET odbc)
pkg_check_modules(ODBCINST REQUIRED IMPORTED_TARGET odbcinst)
# The gallery looks at a locked database file without the ODBC driver's busy wait.
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
# Labels keep the Pango layout they were shaped into (wx draws through Pango
# and cairo on GTK 3, but shapes every line anew at each draw).
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
# wx opens no menu of a menu bar from code: the Properties window does it
# through GTK for the main window's Alt+letter keys.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)

# wxWidgets through wx-config: wx::base (no GUI) and wx::gui.
find_program(WX_CONFIG wx-config REQUIRED)
function(izav_wx_target name libs)
    execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs}
                    OUTPUT_VARIABLE cflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${WX_CONFIG} --libs ${libs}
                    OUTPUT_VARIABLE ldflags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(cflags UNIX_COMMAND "${cflags}")
    separate_arguments(ldflags UNIX_COMMAND "${ldflags}")
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    set(inc "")
    set(opts "")
    foreach(f IN LISTS cflags)
        # wx-config --cxxflags base says -DwxUSE_GUI=0. CMake drops the options
        # that wx::gui repeats, so a GUI target that also links wx::base
        # (through the platform layer) would keep that define and see no GUI
        # classes: leave it out; base-only code compiles the same without it.
        if(f STREQUAL "-DwxUSE_GUI=0")
            continue()
        endif()
        if(f MATCHES "^-I(.*)")
            list(APPEND inc "${CMAKE_MATCH_1}")
        else()
            list(APPEND opts "${f}")
        endif()
    endforeach()
    set_target_properties(${name} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${inc}"
        INTERFACE_COMPILE_OPTIONS "${opts}"
        INTERFACE_LINK_LIBRARIES "${ldflags}")
endfunction()
izav_wx_target(wx::base "base")
izav_wx_target(wx::gui "std,aui,html,xrc,propgrid")
find_program(WXRC wxrc)
