# cmake -DCHMCMD=chmcmd -DPROJECT=file.hhp -DSTAGE=dir -DOUTPUT=file.chm -P chmcompile.cmake
# Compiles a help project into OUTPUT. chmcmd writes the file that the project names, so
# this compiles a copy of the project's folder in STAGE whose "Compiled file" is OUTPUT.
get_filename_component(project_dir ${PROJECT} DIRECTORY)
get_filename_component(project_name ${PROJECT} NAME)
file(REMOVE_RECURSE ${STAGE})
file(COPY ${project_dir}/ DESTINATION ${STAGE})

file(READ ${STAGE}/${project_name} text)
if(text MATCHES "Compiled file=")
  string(REGEX REPLACE "Compiled file=[^\r\n]*" "Compiled file=${OUTPUT}" text "${text}")
else()
  string(REPLACE "[OPTIONS]" "[OPTIONS]\nCompiled file=${OUTPUT}" text "${text}")
endif()
file(WRITE ${STAGE}/${project_name} "${text}")

get_filename_component(out_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${CHMCMD} --no-html-scan ${project_name}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT result EQUAL 0 OR NOT EXISTS ${OUTPUT})
  message(FATAL_ERROR "chmcmd failed on ${PROJECT}:\n${log}")
endif()
