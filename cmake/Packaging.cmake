# The manual page, the documentation, and the Debian packages made from the installation:
#   ionwright       the library, the tool, its data, manual page and documentation
#   ionwright-dev   headers, the .so link, the CMake package files and the pkg-config file
# Install rules without a component belong to the first. `./run package` configures a build with
# -DCMAKE_INSTALL_PREFIX=/usr, runs `cpack -G DEB` and tries the packages in a scratch root.

# The manual page comes from the tool's own help, so every command is in it.
set(IW_MAN ${CMAKE_CURRENT_BINARY_DIR}/man/ionwright.1.gz)
add_custom_command(
  OUTPUT ${IW_MAN}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:ionwright_cli>
          -DREADME=${PROJECT_SOURCE_DIR}/README.md -DVERSION=${PROJECT_VERSION}
          -DDOCDIR=${CMAKE_INSTALL_FULL_DOCDIR} -DOUT=${IW_MAN}
          -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
  DEPENDS ionwright_cli ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake ${PROJECT_SOURCE_DIR}/README.md
  COMMENT "Writing the manual page from the tool's help")
add_custom_target(ionwright_man ALL DEPENDS ${IW_MAN})
install(FILES ${IW_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT runtime
  FILES_MATCHING PATTERN "*.md")

set(IONWRIGHT_PACKAGE_MAINTAINER "Ionwright maintainers <maintainers@ionwright.invalid>"
  CACHE STRING "Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ionwright)
set(CPACK_PACKAGE_VENDOR Ionwright)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${IONWRIGHT_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packages)
# Debug information stays in the build; the packages carry the stripped binaries.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ionwright)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION science)
# A description's first line is the package's summary.
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
  "instrument support library of a mass-spectrometry acquisition suite
The shared library libionwright (method, instrument and raw data files, the registry store,
shared stores, the property service, windows, printing) and the ionwright command-line tool.")
# The libraries the library and the tool link: found by dpkg-shlibdeps from the binaries.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# Faces the text rendering asks fontconfig for by name.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "fonts-liberation")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ionwright-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION
  "instrument support library of a mass-spectrometry acquisition suite - development files
Headers, the CMake package (find_package(ionwright)) and the pkg-config file of libionwright.")
# The public headers use Boost's header-only parts, as the CMake package file says.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
  "ionwright (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}), libboost-dev (>= 1.74)")
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)

include(CPack)
