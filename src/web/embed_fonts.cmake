# Writes a C++ source with the uncompressed bytes of the console fonts.
# Run as: cmake -DTEXT_FONT=… -DTEXT_FALLBACK_FONT=… -DGRAPHICS_FONT=… -DOUTPUT=… -P embed_fonts.cmake

function(font_array name path out)
  execute_process(COMMAND gzip -dc ${path} OUTPUT_FILE ${OUTPUT}.psf RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot read the console font ${path}")
  endif()
  file(READ ${OUTPUT}.psf hex HEX)
  file(REMOVE ${OUTPUT}.psf)
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  set(${out} "constexpr std::uint8_t ${name}[] = {\n    ${bytes}\n};\n" PARENT_SCOPE)
endfunction()

font_array(kTextFont ${TEXT_FONT} text)
font_array(kTextFallbackFont ${TEXT_FALLBACK_FONT} textFallback)
font_array(kGraphicsFont ${GRAPHICS_FONT} graphics)
file(WRITE ${OUTPUT} "// Generated at build time from the system's console fonts.
#include \"web/embedded_fonts.h\"

namespace {
${text}
${textFallback}
${graphics}
}  // namespace

std::span<const std::uint8_t> textFontPsf() { return kTextFont; }
std::span<const std::uint8_t> textFallbackFontPsf() { return kTextFallbackFont; }
std::span<const std::uint8_t> graphicsFontPsf() { return kGraphicsFont; }
")
