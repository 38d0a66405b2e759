# The whole terminal: the host's window and engine in-process over the app,
# against the stand-in programs started as child processes; the built program
# itself is the child of the kill harness.
find_package(Qt6 REQUIRED COMPONENTS Test)
# The object storage kit makes the camera pictures the runs feed.
target_link_libraries(test_${name} PRIVATE host_core Qt6::Test standin_object_storage_kit)
add_dependencies(test_${name} zelmora_terminal standin_cloud standin_relay_box standin_printers standin_bank_terminals standin_lan_devices standin_object_storage)
# Every `TEST(AssembledTerminal, X)` of this folder but the Russian sale is a
# test of its own (`assembled_X`), so the runs go side by side; the plain entry
# keeps the Russian sale.
file(GLOB assembled_sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
set(assembled_runs)
foreach(source ${assembled_sources})
  file(STRINGS ${source} lines REGEX "^TEST\\(AssembledTerminal, [A-Za-z0-9_]+\\)")
  foreach(line ${lines})
    string(REGEX REPLACE "^TEST\\(AssembledTerminal, ([A-Za-z0-9_]+)\\).*" "\\1" run "${line}")
    if(NOT run STREQUAL "SaleByTouchInRussian")
      list(APPEND assembled_runs AssembledTerminal.${run})
    endif()
  endforeach()
endforeach()
list(APPEND assembled_runs "AssembledKill.*")
list(JOIN assembled_runs ":" excluded)
set(extra_test_arguments --gtest_filter=-${excluded})
foreach(filter ${assembled_runs})
  string(REGEX REPLACE "^AssembledTerminal\\." "" part "${filter}")
  string(REGEX REPLACE "^AssembledKill\\.\\*$" "kill" part "${part}")
  add_test(NAME ${name}_${part} COMMAND test_${name} --gtest_filter=${filter})
  set_tests_properties(${name}_${part} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZELMORA_BUILD_DIR=${CMAKE_BINARY_DIR};ZELMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 900)
  # Whole-terminal runs take 30–80 s and the kill harness three minutes: start them before the quick
  # binaries, so a parallel run doesn't end on one of them alone.
  if(part STREQUAL "kill")
    set_tests_properties(${name}_${part} PROPERTIES COST 180)
  else()
    set_tests_properties(${name}_${part} PROPERTIES COST 40)
  endif()
endforeach()
