# SPDX-License-Identifier: MIT
# What is installed beside the programs, kept as a Debian system keeps it: the manual pages and
# the changelog compressed with gzip -9n (no name, no time stamp), and the copyright file in the
# machine-readable form, written from LICENSE and REUSE.toml. With KIB_STATIC_RUNTIME, lintian
# is told why the libraries are linked in.
set(kib_documents ${PROJECT_BINARY_DIR}/documents)
file(MAKE_DIRECTORY ${kib_documents})

function(kib_gzipped source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${source} ${output}
                     DEPENDS ${source}
                     VERBATIM)
endfunction()

kib_gzipped(${PROJECT_SOURCE_DIR}/man/kibview.1 ${kib_documents}/kibview.1.gz)
kib_gzipped(${PROJECT_SOURCE_DIR}/man/kibrender.1 ${kib_documents}/kibrender.1.gz)
kib_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${kib_documents}/changelog.gz)
add_custom_command(OUTPUT ${kib_documents}/copyright
                   COMMAND ${CMAKE_COMMAND} -DLICENSE_FILE=${PROJECT_SOURCE_DIR}/LICENSE
                           -DREUSE_FILE=${PROJECT_SOURCE_DIR}/REUSE.toml
                           -DOUTPUT=${kib_documents}/copyright
                           -P ${PROJECT_SOURCE_DIR}/cmake/debian_copyright.cmake
                   DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/REUSE.toml
                           ${PROJECT_SOURCE_DIR}/cmake/debian_copyright.cmake
                   VERBATIM)
add_custom_target(kib_documents ALL
                  DEPENDS ${kib_documents}/kibview.1.gz ${kib_documents}/kibrender.1.gz
                          ${kib_documents}/changelog.gz ${kib_documents}/copyright)

install(FILES ${kib_documents}/kibview.1.gz ${kib_documents}/kibrender.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${kib_documents}/changelog.gz ${kib_documents}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(KIB_STATIC_RUNTIME)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kibview)
endif()
