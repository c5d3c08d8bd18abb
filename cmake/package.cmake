# SPDX-License-Identifier: MIT
# The Debian package of kibview and kibrender (make deb). Every setting here is a default: a
# value the packager gave on the command line is kept.
macro(kib_package_default name)
  if(NOT DEFINED ${name})
    set(${name} ${ARGN})
  endif()
endmacro()

kib_package_default(CPACK_GENERATOR DEB)
kib_package_default(CPACK_PACKAGE_NAME kibview)
kib_package_default(CPACK_PACKAGE_VENDOR "the kibview authors")
kib_package_default(CPACK_PACKAGE_CONTACT "the kibview authors <kibview@example.org>")
kib_package_default(CPACK_PACKAGE_DESCRIPTION_SUMMARY "view ANSI art full-screen in the terminal")
# Lines of less than 80 columns, as the control file wants them.
kib_package_default(CPACK_PACKAGE_DESCRIPTION
"kibview draws ANSI art files on an 80 x 25 colour text screen in the terminal
it is started from, with code page 437 glyphs, colours, cursor movement and
scroll-back. kibrender draws the same files without a screen, as a PNG image,
UTF-8 text for terminals, a BIN image or a line of drawing state.")
kib_package_default(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
kib_package_default(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
kib_package_default(CPACK_STRIP_FILES ON)
kib_package_default(CPACK_DEBIAN_PACKAGE_SECTION graphics)
kib_package_default(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The picture export draws with console-data's fonts.
kib_package_default(CPACK_DEBIAN_PACKAGE_RECOMMENDS console-data)
include(CPack)
