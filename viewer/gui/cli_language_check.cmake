# Runs VornData's command line with a bad --from under an English-less C locale: the error is
# English and the exit code 1. Arguments: PROGRAM, DATA, OUT.
set(ENV{LANG} C.UTF-8)
unset(ENV{LC_ALL})
unset(ENV{LC_MESSAGES})
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${PROGRAM} ${DATA} --export-csv ${OUT} --from BAD
                RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT code EQUAL 1)
  message(FATAL_ERROR "exit code ${code}, expected 1")
endif()
if(NOT err MATCHES "(^|\n)invalid date: BAD\n")
  message(FATAL_ERROR "error output: ${err}")
endif()
if(EXISTS ${OUT})
  message(FATAL_ERROR "${OUT} written")
endif()
