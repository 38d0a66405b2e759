# A worker program that test_<test> starts as a child process (and may kill):
# built from `source` against the app (and any further libraries), reaching
# the shared test headers, its path given to the test as the macro `define`.
include_guard(GLOBAL)
function(zelmora_test_worker test name define source)
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE app ${ARGN})
  add_dependencies(test_${test} ${name})
  target_compile_definitions(test_${test} PRIVATE ${define}="$<TARGET_FILE:${name}>")
endfunction()
