# The card's actions against the relay-box and cloud stand-ins; the GUI test uses QTest.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_check_actions PRIVATE Qt6::Test standin_cloud_kit standin_relay_box_kit)
