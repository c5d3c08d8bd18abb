# SPDX-License-Identifier: MIT
# libarchive, zlib and liblzma as kibview and kibrender link them: kib::archive, kib::zlib and
# kib::lzma (the pack service reads xz and 7z headers with liblzma itself).
#
# With KIB_STATIC_RUNTIME, their static archives (Debian's libarchive-dev, zlib1g-dev,
# liblzma-dev, libbz2-dev, libzstd-dev, nettle-dev): the linker takes only the readers and
# decompressors the programs call, so start-up loads no libxml2, ICU or acl and binds no symbols
# of them. Without it, the shared libraries, as a packager's build would have them.
find_package(LibArchive REQUIRED)
find_package(ZLIB REQUIRED)
add_library(kib_libarchive INTERFACE)
add_library(kib::archive ALIAS kib_libarchive)
add_library(kib_zlib INTERFACE)
add_library(kib::zlib ALIAS kib_zlib)
add_library(kib_lzma INTERFACE)
add_library(kib::lzma ALIAS kib_lzma)
if(KIB_STATIC_RUNTIME)
  # libarchive's own dependencies, in link order, as its pkg-config --static lists them less
  # the ones no reader or writer used here reaches (libxml2 for XAR, acl for disk access, lz4).
  set(kib_static_archives archive nettle lzma zstd bz2 z)
  foreach(name IN LISTS kib_static_archives)
    find_library(KIB_STATIC_LIB_${name} NAMES lib${name}.a REQUIRED)
  endforeach()
  target_link_libraries(kib_zlib INTERFACE ${KIB_STATIC_LIB_z})
  target_include_directories(kib_zlib INTERFACE ${ZLIB_INCLUDE_DIRS})
  target_link_libraries(kib_libarchive INTERFACE ${KIB_STATIC_LIB_archive} ${KIB_STATIC_LIB_nettle}
                        ${KIB_STATIC_LIB_lzma} ${KIB_STATIC_LIB_zstd} ${KIB_STATIC_LIB_bz2} kib_zlib)
  target_include_directories(kib_libarchive INTERFACE ${LibArchive_INCLUDE_DIRS})
  target_link_libraries(kib_lzma INTERFACE ${KIB_STATIC_LIB_lzma})
else()
  find_package(LibLZMA REQUIRED)
  target_link_libraries(kib_lzma INTERFACE LibLZMA::LibLZMA)
  target_link_libraries(kib_libarchive INTERFACE LibArchive::LibArchive)
  target_link_libraries(kib_zlib INTERFACE ZLIB::ZLIB)
endif()
