# velmor_add_chm(TARGET name PROJECT file.hhp OUTPUT file.chm SOURCES files...)
# Compiles the help project `PROJECT` (absolute path; its pages, contents and style sheets
# beside it, listed in SOURCES so that edits rebuild it) with chmcmd into OUTPUT, as part
# of target `name`, built by default. The project's own "Compiled file" is not used.
# Without chmcmd the target is left out with a warning, so the rest still builds.
find_program(VELMOR_CHMCMD chmcmd)
set(VELMOR_CHM_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/chmcompile.cmake CACHE INTERNAL "")

function(velmor_add_chm)
  cmake_parse_arguments(C "" "TARGET;PROJECT;OUTPUT" "SOURCES" ${ARGN})
  if(NOT VELMOR_CHMCMD)
    message(WARNING "chmcmd (fp-utils) not found: ${C_OUTPUT} is not built")
    return()
  endif()
  add_custom_command(
    OUTPUT ${C_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DCHMCMD=${VELMOR_CHMCMD} -DPROJECT=${C_PROJECT}
            -DSTAGE=${CMAKE_CURRENT_BINARY_DIR}/${C_TARGET}-stage -DOUTPUT=${C_OUTPUT}
            -P ${VELMOR_CHM_SCRIPT}
    DEPENDS ${C_PROJECT} ${C_SOURCES} ${VELMOR_CHM_SCRIPT}
    COMMENT "Compiling help file ${C_OUTPUT}"
    VERBATIM)
  add_custom_target(${C_TARGET} ALL DEPENDS ${C_OUTPUT})
endfunction()
