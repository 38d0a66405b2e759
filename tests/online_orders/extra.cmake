# The tab is driven through QTest against the demo venue's cloud stand-in, its
# orders placed by the order sources in process.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_online_orders PRIVATE Qt6::Test standin_cloud_kit standin_order_sources_kit standin_relay_box_kit)
