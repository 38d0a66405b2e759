# The shift page runs against the loopback cloud, relay-box and receipt-printer
# stand-ins and taps through the real page in a window.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_current_shift PRIVATE standin_cloud_kit standin_relay_box_kit standin_printers_kit host_core
                                                 Qt6::Test)
