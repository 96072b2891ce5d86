# The Debian package (make package): the editor, its two libraries, the
# program's data, its manual page and the desktop's files under /usr, with
# the dependencies dpkg-shlibdeps finds in the binaries. The editor finds its
# data and its libraries from its own place (<bin>/../share/DuvorudIzav, and
# its RUNPATH $ORIGIN/../lib/<multiarch>/DuvorudIzav), so the package's tree
# also runs where it is only unpacked.
set(IZAV_PACKAGE_MAINTAINER "Direruv Electronics <packages@direruv.example>"
    CACHE STRING "The package's maintainer, as the package's control file names it")

# The package's own documents: its copyright, its change log and the
# program's manual page, compressed without a time stamp so that two builds
# give the same file.
set(izav_package_doc share/doc/duvorudizav)
find_program(IZAV_GZIP gzip REQUIRED)
set(izav_package_gz "")
foreach(doc IN ITEMS changelog DuvorudIzav.1)
    set(gz ${CMAKE_BINARY_DIR}/package/${doc}.gz)
    add_custom_command(
        OUTPUT ${gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/install/package/${doc}
                ${CMAKE_BINARY_DIR}/package/${doc}
        COMMAND ${IZAV_GZIP} -9nf ${CMAKE_BINARY_DIR}/package/${doc}
        DEPENDS ${CMAKE_SOURCE_DIR}/install/package/${doc}
        VERBATIM)
    list(APPEND izav_package_gz ${gz})
endforeach()
add_custom_target(izav_package_docs ALL DEPENDS ${izav_package_gz})
install(FILES ${CMAKE_SOURCE_DIR}/install/package/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
        DESTINATION ${izav_package_doc})
install(FILES ${CMAKE_BINARY_DIR}/package/DuvorudIzav.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME duvorudizav)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Direruv Electronics")
set(CPACK_PACKAGE_CONTACT ${IZAV_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for Vevarud touch-screen remote configurations")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "DuvorudIzav edits the configurations of the Vevarud network touch-screen"
    "universal remote (RIV4100): devices, pages of buttons and panels, hard keys"
    "and their IR code action lists, saved as VIZ files."
    "."
    "It comes with its two libraries: ZEV_Translate turns older binary ZEV files"
    "into XML and converts IR codes; RIV4100 finds remotes on the local network,"
    "sends configurations to them and fetches them back.")
# A staged install into /usr: the desktop caches are left to the package
# manager.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${IZAV_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The two libraries are the program's own, in its private folder: no other
# package links them, so the package declares no shared libraries (no shlibs
# file) and runs no ldconfig; dpkg-shlibdeps finds them there for the
# program and the dependencies they bring.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_BINARY_DIR}/_CPack_Packages/Linux/DEB/${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-Linux/usr/${IZAV_PRIVATE_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The gallery and the IR code database go through unixODBC to the SQLite 3
# driver, which no binary names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsqliteodbc")
include(CPack)
