# The reservations tab is driven through QTest against the demo venue's cloud and relay-box stand-ins.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_reservations_list PRIVATE Qt6::Test standin_cloud_kit standin_relay_box_kit)
