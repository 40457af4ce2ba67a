# The console fonts that the programs build in: PSF files of Debian's
# console-setup-linux, read at build time, and their copyright notices, which
# go wherever their glyphs go.

set(REATTANZE_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH "The system's PSF console fonts")
set(REATTANZE_FONTS_DOC /usr/share/doc/console-setup-linux CACHE PATH "The console fonts' copyright files")
option(REATTANZE_REQUIRE_FONTS "Stop the configuration when a console font to build in is missing" OFF)
find_program(GZIP gzip REQUIRED)

set(REATTANZE_FONT_SCRIPTS ${CMAKE_CURRENT_LIST_DIR})

# reattanze_console_fonts(VARIABLE [REQUIRED] FONT...): VARIABLE holds the
# fonts (file names in the fonts folder) when the folder has them all and
# their copyright files are there, else nothing. Their absence stops the
# configuration with REQUIRED or REATTANZE_REQUIRE_FONTS.
function(reattanze_console_fonts variable)
  set(required ${REATTANZE_REQUIRE_FONTS})
  set(fonts ${ARGN})
  if(REQUIRED IN_LIST fonts)
    set(required ON)
    list(REMOVE_ITEM fonts REQUIRED)
  endif()
  set(missing "")
  foreach(font ${fonts})
    if(NOT EXISTS ${REATTANZE_CONSOLE_FONTS}/${font})
      list(APPEND missing ${REATTANZE_CONSOLE_FONTS}/${font})
    endif()
  endforeach()
  foreach(doc copyright copyright.fonts.gz)
    if(NOT EXISTS ${REATTANZE_FONTS_DOC}/${doc})
      list(APPEND missing ${REATTANZE_FONTS_DOC}/${doc})
    endif()
  endforeach()
  if(NOT missing)
    set(${variable} ${fonts} PARENT_SCOPE)
    return()
  endif()
  list(JOIN missing ", " missing)
  if(required)
    message(FATAL_ERROR "The build needs ${missing} (Debian package console-setup-linux)")
  endif()
  message(STATUS "Not built in, for want of ${missing} (Debian package console-setup-linux): ${fonts}")
  set(${variable} "" PARENT_SCOPE)
endfunction()

# reattanze_embed_fonts(OUTPUT HEADER NAME=FONT...): the rule that writes
# OUTPUT, a C++ source that defines each function NAME() of HEADER as the
# bytes of FONT, a file of the fonts folder (no bytes where FONT is empty).
function(reattanze_embed_fonts output header)
  set(fonts "")
  set(files "")
  foreach(entry ${ARGN})
    if(NOT entry MATCHES "^([A-Za-z0-9_]+)=(.*)$")
      message(FATAL_ERROR "reattanze_embed_fonts: '${entry}' is no NAME=FONT")
    endif()
    if("${CMAKE_MATCH_2}" STREQUAL "")
      list(APPEND fonts "${CMAKE_MATCH_1}=")
    else()
      list(APPEND fonts "${CMAKE_MATCH_1}=${REATTANZE_CONSOLE_FONTS}/${CMAKE_MATCH_2}")
      list(APPEND files ${REATTANZE_CONSOLE_FONTS}/${CMAKE_MATCH_2})
    endif()
  endforeach()
  list(JOIN fonts "|" fonts)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP} -DHEADER=${header} -DFONTS=${fonts} -DOUTPUT=${output}
            -P ${REATTANZE_FONT_SCRIPTS}/embed_fonts.cmake
    DEPENDS ${files} ${REATTANZE_FONT_SCRIPTS}/embed_fonts.cmake
    COMMENT "Building the console fonts into ${header}'s functions"
    VERBATIM)
endfunction()

# reattanze_fonts_copyright(OUTPUT FORMAT GLYPHS [BASE] FONT...): the rule
# that writes the fonts' copyright notices to OUTPUT (FORMAT text, or debian
# after the copyright file BASE; see fonts_copyright.cmake).
function(reattanze_fonts_copyright output format glyphs)
  set(fonts ${ARGN})
  set(base "")
  set(depends ${REATTANZE_FONT_SCRIPTS}/fonts_copyright.cmake
    ${REATTANZE_FONTS_DOC}/copyright ${REATTANZE_FONTS_DOC}/copyright.fonts.gz)
  if(format STREQUAL "debian")
    list(POP_FRONT fonts base)
    list(APPEND depends ${base})
  endif()
  list(JOIN fonts "|" fonts)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP} -DDOC=${REATTANZE_FONTS_DOC} -DFORMAT=${format} -DBASE=${base}
            -DFONTS=${fonts} -DGLYPHS=${glyphs} -DOUTPUT=${output}
            -P ${REATTANZE_FONT_SCRIPTS}/fonts_copyright.cmake
    DEPENDS ${depends}
    COMMENT "Writing the console fonts' copyright notices to ${output}"
    VERBATIM)
endfunction()
