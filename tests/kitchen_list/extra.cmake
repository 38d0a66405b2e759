# The kitchen tab is driven through QTest against the cloud and relay-box stand-ins.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_kitchen_list PRIVATE Qt6::Test standin_cloud_kit standin_relay_box_kit)
