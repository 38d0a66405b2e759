# Shift opening runs against the loopback cloud (checklists) and relay-box
# stand-ins, the host's printing channel, and taps through the editor.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_shift_opening PRIVATE standin_cloud_kit standin_relay_box_kit host_core Qt6::Test)
