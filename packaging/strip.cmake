# Strips the staged files as Debian's packaging tools do (dh_strip): programs lose their symbols
# and the .comment and .note sections, shared libraries also every symbol they do not export.
# Run by CPack before it packs the staging folder (CPACK_PRE_BUILD_SCRIPTS).
if(NOT CPACK_TEMPORARY_INSTALL_DIRECTORY)
  message(FATAL_ERROR "strip.cmake runs inside CPack")
endif()
find_program(kestu_strip strip REQUIRED)
file(GLOB_RECURSE kestu_files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file ${kestu_files})
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" kestu_head LIMIT 4 HEX)
  if(NOT kestu_head STREQUAL "7f454c46") # not ELF
    continue()
  endif()
  # A program has an interpreter; a library (the merge component's too) has none.
  execute_process(COMMAND readelf -l "${file}" OUTPUT_VARIABLE kestu_segments ERROR_QUIET)
  set(kestu_options --remove-section=.comment --remove-section=.note)
  if(NOT kestu_segments MATCHES "INTERP")
    list(APPEND kestu_options --strip-unneeded)
  endif()
  execute_process(COMMAND ${kestu_strip} ${kestu_options} "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
