# The whole terminal: the host's window and engine in-process over the app,
# against the stand-in programs started as child processes; the built program
# itself is the child of the kill harness.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_${name} PRIVATE host_core Qt6::Test)
add_dependencies(test_${name} zelmora_terminal standin_cloud standin_relay_box standin_printers standin_bank_terminals)
# The English sale and the kill harness run beside the Russian sale, each a test of its own.
set(extra_test_arguments --gtest_filter=-AssembledTerminal.SaleByTouchInEnglish:AssembledTerminal.OrdersTab*:AssembledKill.*)
foreach(part IN ITEMS english orders kill)
  if(part STREQUAL "english")
    set(filter AssembledTerminal.SaleByTouchInEnglish)
  elseif(part STREQUAL "orders")
    set(filter AssembledTerminal.OrdersTab*)
  else()
    set(filter AssembledKill.*)
  endif()
  add_test(NAME ${name}_${part} COMMAND test_${name} --gtest_filter=${filter})
  set_tests_properties(${name}_${part} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZELMORA_BUILD_DIR=${CMAKE_BINARY_DIR};ZELMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 900)
endforeach()
