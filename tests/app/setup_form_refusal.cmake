# gwconf --setup-form CODE with a code that is no order code: it refuses that code (exit
# code 1, not the usage error's 2), names it on standard error and shows the examples of
# its shape on standard output.
#   cmake -DGWCONF=... -DCODE=... -DEXAMPLES=... -P setup_form_refusal.cmake
execute_process(COMMAND "${GWCONF}" --setup-form "${CODE}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "1")
  message(FATAL_ERROR "exit code ${rc}, not 1\nstdout: ${out}\nstderr: ${err}")
endif()
string(FIND "${err}" "gwconf: \"${CODE}\" is not a valid order code" at)
if(at LESS 0)
  message(FATAL_ERROR "no refusal of \"${CODE}\" on standard error: ${err}")
endif()
string(FIND "${out}" "${EXAMPLES}" at)
if(at LESS 0)
  message(FATAL_ERROR "no \"${EXAMPLES}\" on standard output: ${out}")
endif()
