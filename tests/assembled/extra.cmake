# The whole terminal: the host's window and engine in-process over the app,
# against the stand-in programs started as child processes; the built program
# itself is the child of the kill harness.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_${name} PRIVATE host_core Qt6::Test)
add_dependencies(test_${name} zelmora_terminal standin_cloud standin_relay_box standin_printers standin_bank_terminals)
