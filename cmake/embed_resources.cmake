# Compiles every file under resources/<TYPE>/<NAME> into a C++ table of byte
# arrays. Runs at configure time and again whenever a resource file changes.
function(gw_embed_resources root out)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${root}/*)
  list(FILTER files EXCLUDE REGEX "/README[^/]*$")
  set(GW_RESOURCE_FILES ${files} PARENT_SCOPE)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DOUT=${out} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_resources_run.cmake
    DEPENDS ${files} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_resources_run.cmake
    COMMENT "Embedding built-in resources")
  set(GW_RESOURCES_CPP ${out} PARENT_SCOPE)
endfunction()
