# Writes a C++ source that defines, for each NAME=FONT of FONTS (separated by
# "|"), the function NAME() of HEADER: the bytes of the gzip-compressed PSF
# console font FONT, uncompressed; no bytes where FONT is empty (the build
# machine had none).
# Run as: cmake -DGZIP=… -DHEADER=… -DFONTS=… -DOUTPUT=… -P embed_fonts.cmake

string(REPLACE "|" ";" fonts "${FONTS}")
set(arrays "")
set(functions "")
foreach(entry ${fonts})
  if(NOT entry MATCHES "^([A-Za-z0-9_]+)=(.*)$")
    message(FATAL_ERROR "embed_fonts: '${entry}' is no NAME=FONT")
  endif()
  set(name ${CMAKE_MATCH_1})
  set(path "${CMAKE_MATCH_2}")
  if("${path}" STREQUAL "")
    string(APPEND functions "std::span<const std::uint8_t> ${name}() { return {}; }\n")
    continue()
  endif()
  execute_process(COMMAND ${GZIP} -dc ${path} OUTPUT_FILE ${OUTPUT}.psf RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE ${OUTPUT}.psf)
    message(FATAL_ERROR "cannot read the console font ${path}")
  endif()
  file(READ ${OUTPUT}.psf hex HEX)
  file(REMOVE ${OUTPUT}.psf)
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "constexpr std::uint8_t ${name}Bytes[] = {\n    ${bytes}\n};\n")
  string(APPEND functions "std::span<const std::uint8_t> ${name}() { return ${name}Bytes; }\n")
endforeach()

file(WRITE ${OUTPUT}.new "// Generated at build time from the system's console fonts.
#include \"${HEADER}\"

namespace {
${arrays}}  // namespace

${functions}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
