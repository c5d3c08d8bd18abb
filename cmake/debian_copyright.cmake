# SPDX-License-Identifier: MIT
# Writes the package's copyright file in the machine-readable form Debian reads (DEP-5) from
# the licence and REUSE.toml:
#
#   cmake -DLICENSE_FILE=LICENSE -DREUSE_FILE=REUSE.toml -DOUTPUT=copyright -P debian_copyright.cmake
#
# Every file is under the licence in LICENSE, held by its copyright line; each annotation of
# REUSE.toml (path, SPDX-FileCopyrightText, SPDX-License-Identifier) names files of its own.
# The licence's text follows once, as a stand-alone licence paragraph.
cmake_minimum_required(VERSION 3.25)

file(STRINGS ${LICENSE_FILE} licence_lines)
list(POP_FRONT licence_lines licence_title)
string(REGEX REPLACE " License$" "" licence_name "${licence_title}")

set(holder "")
set(text "")
set(in_text FALSE)
foreach(line IN LISTS licence_lines)
  if(holder STREQUAL "" AND line MATCHES "^Copyright (\\(c\\) )?(.+)$")
    set(holder "${CMAKE_MATCH_2}")
  elseif(NOT holder STREQUAL "" AND (in_text OR NOT line STREQUAL ""))
    set(in_text TRUE)
    # A blank line of the licence is a line of one full stop in the paragraph.
    if(line STREQUAL "")
      string(APPEND text " .\n")
    else()
      string(APPEND text " ${line}\n")
    endif()
  endif()
endforeach()
if(holder STREQUAL "" OR text STREQUAL "")
  message(FATAL_ERROR "${LICENSE_FILE}: no copyright line followed by the licence's text")
endif()

set(out "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
string(APPEND out "Upstream-Name: kibview\n\n")
string(APPEND out "Files: *\nCopyright: ${holder}\nLicense: ${licence_name}\n")

# REUSE.toml: one paragraph per [[annotations]] table. Its globs become the copyright format's,
# where * matches across folders as REUSE's ** does.
file(READ ${REUSE_FILE} reuse)
string(REPLACE "[[annotations]]" ";" tables "${reuse}")
list(POP_FRONT tables)
foreach(table IN LISTS tables)
  if(table MATCHES "path *= *\\[([^]]*)\\]")
    set(paths "${CMAKE_MATCH_1}")
  elseif(table MATCHES "path *= *(\"[^\"]*\")")
    set(paths "${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "${REUSE_FILE}: an annotation without a path")
  endif()
  string(REGEX MATCHALL "\"[^\"]*\"" paths "${paths}")
  string(REPLACE "\"" "" paths "${paths}")
  string(REPLACE "**" "*" paths "${paths}")
  string(REPLACE ";" " " paths "${paths}")
  if(NOT table MATCHES "SPDX-FileCopyrightText *= *\"([^\"]*)\"")
    message(FATAL_ERROR "${REUSE_FILE}: ${paths}: no SPDX-FileCopyrightText")
  endif()
  set(copyright "${CMAKE_MATCH_1}")
  if(NOT table MATCHES "SPDX-License-Identifier *= *\"([^\"]*)\"")
    message(FATAL_ERROR "${REUSE_FILE}: ${paths}: no SPDX-License-Identifier")
  endif()
  set(licence "${CMAKE_MATCH_1}")
  if(NOT licence STREQUAL licence_name)
    message(FATAL_ERROR "${REUSE_FILE}: ${paths}: ${licence}, whose text is not in ${LICENSE_FILE}")
  endif()
  string(APPEND out "\nFiles: ${paths}\nCopyright: ${copyright}\nLicense: ${licence}\n")
endforeach()

string(APPEND out "\nLicense: ${licence_name}\n${text}")
file(WRITE ${OUTPUT} "${out}")
