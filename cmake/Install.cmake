# Installing the desktop game and packaging it.
#
#   cmake --install build/release --prefix P    P/bin/sidebyside and P/share/sidebyside/assets:
#                                               the program finds its assets from its own place
#                                               (src/platform/assets/assets_location.h), so P may
#                                               be any folder and may be moved later
#   cd build/release && cpack -G DEB            sidebyside_<version>_<arch>.deb, for /usr
#
# The folders are fixed (bin, share) rather than GNUInstallDirs' settings: the program looks for
# ../share/sidebyside/assets beside its bin folder, so the two must not be moved apart.

install(TARGETS sidebyside RUNTIME DESTINATION bin)
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/" DESTINATION share/sidebyside/assets)
install(FILES "${CMAKE_SOURCE_DIR}/packaging/sidebyside.desktop" DESTINATION share/applications)
install(FILES "${CMAKE_SOURCE_DIR}/packaging/sidebyside.svg" DESTINATION share/icons/hicolor/scalable/apps)
install(FILES "${CMAKE_SOURCE_DIR}/packaging/sidebyside.png" DESTINATION share/icons/hicolor/256x256/apps)
install(FILES "${CMAKE_SOURCE_DIR}/README.md" "${CMAKE_SOURCE_DIR}/CHANGELOG.md" "${CMAKE_SOURCE_DIR}/LICENSE"
              "${CMAKE_SOURCE_DIR}/packaging/copyright"
        DESTINATION share/doc/sidebyside)

set(CPACK_PACKAGE_NAME sidebyside)
set(CPACK_PACKAGE_VENDOR "The Side by Side developers")
set(SBS_PACKAGE_CONTACT "The Side by Side developers <maintainers@sidebyside.invalid>"
    CACHE STRING "The maintainer the package names")
set(CPACK_PACKAGE_CONTACT "${SBS_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "a couple walks a course side by side (3D casual game)")
# One string: a semicolon would split it into a CMake list.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A man and a woman walk a straight course together: your finger steers them\n"
       "mirror-symmetrically, brings them together to hold hands and parts them again.\n"
       "Gifts, diamonds and water pools move a love meter that picks their outfits and,\n"
       "at the gate, a wedding, a dance party or a parting. Five levels play in a cycle.")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links, with their versions, come from dpkg-shlibdeps (dpkg-dev); CPack
# finds the binaries to give it with the `file` program, so both must be there. Without them, the
# play set's run-time libraries by name. What is loaded at run time no link names, so it is added
# by hand: libEGL (GLFW opens it for the window's EGL context) and Mesa's EGL and DRI drivers.
set(SBS_DEB_DRIVERS "libegl1, libegl-mesa0, libgl1-mesa-dri")
find_program(SBS_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(SBS_FILE_PROGRAM file)
if(SBS_DPKG_SHLIBDEPS AND SBS_FILE_PROGRAM)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${SBS_DEB_DRIVERS}")
else()
  message(STATUS "dpkg-shlibdeps or file not found: the .deb's Depends lists the run-time libraries by name")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libstdc++6, libgcc-s1, libglfw3, libgles2, libopenal1, ${SBS_DEB_DRIVERS}")
endif()

include(CPack)
