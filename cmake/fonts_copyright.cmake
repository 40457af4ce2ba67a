# The console fonts' copyright notices, for what ships their glyphs, as the
# fonts' package (Debian's console-setup-linux) gives them in DOC. FORMAT
# text: a file of their own beside the web page, with the package's
# copyright and its fonts' notices. FORMAT debian: the machine-readable
# copyright file BASE followed by a Files paragraph for the fonts, whose
# licence text is the fonts' notices alone (the package's copyright is
# otherwise about its keyboard tools, which nothing here ships). FONTS names
# the fonts' files, separated by "|"; GLYPHS says whose glyphs they are.
# Run as: cmake -DGZIP=… -DDOC=… -DFORMAT=text|debian [-DBASE=…] -DFONTS=… -DGLYPHS=… -DOUTPUT=… -P fonts_copyright.cmake

execute_process(COMMAND ${GZIP} -dc ${DOC}/copyright.fonts.gz OUTPUT_VARIABLE fonts RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${DOC}/copyright)
  message(FATAL_ERROR "cannot read the console fonts' copyright files in ${DOC}")
endif()
file(READ ${DOC}/copyright package)

# "A, B and C" of the fonts' names, without .psf.gz.
string(REPLACE "|" ";" files "${FONTS}")
set(names "")
foreach(file ${files})
  string(REGEX REPLACE "\\.psf(\\.gz)?$" "" name ${file})
  list(APPEND names ${name})
endforeach()
list(LENGTH names count)
list(POP_BACK names last)
list(JOIN names ", " list)
if(count EQUAL 1)
  set(list ${last})
  set(fonts_word "font")
  set(its "Its")
else()
  set(list "${list} and ${last}")
  set(fonts_word "fonts")
  set(its "Their")
endif()
set(lead "${GLYPHS} are those of the ${list} console
${fonts_word} of Debian's console-setup-linux package, built into the program.
${its} copyright notices follow as the package gives them.")

if(FORMAT STREQUAL "text")
  file(WRITE ${OUTPUT} "${lead}

${package}
${fonts}")
  return()
endif()
if(NOT FORMAT STREQUAL "debian")
  message(FATAL_ERROR "fonts_copyright: FORMAT is text or debian, not '${FORMAT}'")
endif()

# The fonts' notices as the text of a License field: every line indented by
# one space, an empty line written " .", no trailing blanks; their one
# misspelling, which lintian flags, corrected.
set(text "${lead}\n\n${fonts}")
string(REPLACE "automaticaly" "automatically" text "${text}")
string(REGEX REPLACE "[ \t\r]+\n" "\n" text "${text}")
string(REGEX REPLACE "\n+$" "" text "${text}")
string(REPLACE "\n" "\n " text " ${text}")
while(text MATCHES "\n \n")
  string(REPLACE "\n \n" "\n .\n" text "${text}")
endwhile()
string(REPLACE ";" " " patterns "${files}")
file(READ ${BASE} base)
file(WRITE ${OUTPUT} "${base}
Files: ${patterns}
Copyright: public domain, as the notices below say
License: public-domain
${text}
Comment: The fonts' files are those of /usr/share/consolefonts; the program
 holds their glyphs, read from them at build time.
")
