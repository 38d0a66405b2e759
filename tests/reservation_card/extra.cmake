# The cards are driven through QTest against the demo venue's cloud and relay-box stand-ins.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_reservation_card PRIVATE Qt6::Test standin_cloud_kit standin_relay_box_kit)
