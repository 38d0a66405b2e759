# The tab is driven through QTest against the demo venue's cloud stand-in.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_online_orders PRIVATE Qt6::Test standin_cloud_kit standin_relay_box_kit)
