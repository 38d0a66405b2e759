# The editor talks to the loopback cloud and relay-box stand-ins; its page is driven through QTest.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_reservation_add PRIVATE Qt6::Test standin_cloud_kit standin_relay_box_kit standin_printers_kit)
