# Run by CPack on the staged files, before it packs them: CPack's strip
# leaves the .comment and .note sections (the compilers' names and versions,
# which nothing reads), and Debian's binary packages go without them.
foreach(program ${CPACK_REATTANZE_PROGRAMS})
  set(path ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${program})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "strip_sections: no staged ${path}")
  endif()
  execute_process(COMMAND ${CPACK_REATTANZE_OBJCOPY} --remove-section=.comment --remove-section=.note ${path}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip_sections: ${CPACK_REATTANZE_OBJCOPY} failed on ${path}")
  endif()
endforeach()
