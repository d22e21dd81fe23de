# The libFuzzer harnesses under fuzz/: clang only, in a build folder of their own
# (scripts/fuzz makes it), with AddressSanitizer and UBSan over every library they link.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "GW_FUZZ needs clang as the C++ compiler; scripts/fuzz configures it")
endif()
# Coverage and sanitizers for all code; only the harnesses link libFuzzer's main.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)
add_link_options(-fsanitize=address,undefined)

# What scripts/fuzz runs: one line per harness, "name max_len dictionary".
set(GW_FUZZ_MANIFEST ${CMAKE_BINARY_DIR}/fuzz/harnesses.txt)
file(WRITE ${GW_FUZZ_MANIFEST} "")
add_custom_target(gw_fuzzers)

# gw_add_fuzzer(NAME DEPS lib... [MAX_LEN bytes] [DICT name] [INCLUDES folder...]
# [SOURCES file...]) builds fuzz/NAME.cpp as fuzz_NAME. MAX_LEN caps the inputs (4096 by
# default), DICT names the dictionary fuzz/dict/<name>.dict (NAME by default), INCLUDES
# adds folders of headers (a test folder's walkers, say), SOURCES compiles a reader's own
# files instead of linking a large library for one of them.
function(gw_add_fuzzer name)
  cmake_parse_arguments(ARG "" "MAX_LEN;DICT" "DEPS;INCLUDES;SOURCES" ${ARGN})
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN 4096)
  endif()
  if(NOT ARG_DICT)
    set(ARG_DICT ${name})
  endif()
  add_executable(fuzz_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp ${ARG_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_INCLUDES})
  add_dependencies(gw_fuzzers fuzz_${name})
  file(APPEND ${GW_FUZZ_MANIFEST} "${name} ${ARG_MAX_LEN} ${ARG_DICT}\n")
endfunction()
