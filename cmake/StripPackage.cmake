# Run by CPack on the staged files before it packs them: strips the programs and the module as
# Debian's dh_strip does, dropping the sections that are no use in a package (.comment, .note).
find_program(VT_STRIP strip REQUIRED)
file(GLOB_RECURSE vt_staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS vt_staged)
  file(READ "${path}" vt_magic LIMIT 4 HEX)
  if(vt_magic STREQUAL "7f454c46") # an ELF file
    execute_process(COMMAND ${VT_STRIP} --remove-section=.comment --remove-section=.note --strip-unneeded "${path}"
                    RESULT_VARIABLE vt_result)
    if(NOT vt_result EQUAL 0)
      message(FATAL_ERROR "strip failed on ${path}")
    endif()
  endif()
endforeach()
