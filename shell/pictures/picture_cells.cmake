# SPDX-License-Identifier: MIT
# Draws a picture's ANSI file with kibrender and cuts its run of cells out of the page into an
# include file of byte values, 80 cells to a line.
#
#   cmake -DKIBRENDER=<kibrender> -DART=<file.ans> -DFIRST_CELL=<row*80+col> -DCELLS=<count>
#         -DOUTPUT=<file.inc> -P picture_cells.cmake
set(page_bytes 4000)
set(page_file "${OUTPUT}.page")
execute_process(COMMAND "${KIBRENDER}" --bin "${ART}" OUTPUT_FILE "${page_file}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "kibrender could not draw ${ART}")
endif()
file(SIZE "${page_file}" drawn_bytes)
if(NOT drawn_bytes EQUAL page_bytes)
  message(FATAL_ERROR "${ART} scrolls the page: a picture must fit on one screen")
endif()

math(EXPR offset "${FIRST_CELL} * 2")
math(EXPR length "${CELLS} * 2")
file(READ "${page_file}" hex OFFSET ${offset} LIMIT ${length} HEX)
file(REMOVE "${page_file}")

get_filename_component(art_name "${ART}" NAME)
set(text "// Generated from ${art_name}: ${CELLS} cells from page cell ${FIRST_CELL}.\n")
string(LENGTH "${hex}" hex_length)
set(row_hex 320)  # 80 cells of two bytes
set(at 0)
while(at LESS hex_length)
  string(SUBSTRING "${hex}" ${at} ${row_hex} row)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," row "${row}")
  string(APPEND text "${row}\n")
  math(EXPR at "${at} + ${row_hex}")
endwhile()
file(WRITE "${OUTPUT}" "${text}")
