# The console fonts' copyright notices, shipped beside the page that shows
# their glyphs. Run as: cmake -DDOC=… -DOUTPUT=… -P fonts_copyright.cmake

execute_process(COMMAND gzip -dc ${DOC}/copyright.fonts.gz OUTPUT_VARIABLE fonts RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${DOC}/copyright)
  message(FATAL_ERROR "cannot read the console fonts' copyright files in ${DOC}")
endif()
file(READ ${DOC}/copyright package)
file(WRITE ${OUTPUT} "The glyphs on this page are those of the FullGreek-VGA16, Uni2-VGA16 and Uni2-VGA8 console
fonts of Debian's console-setup-linux package, built into the program.
Their copyright notices follow as the package gives them.

${package}
${fonts}")
