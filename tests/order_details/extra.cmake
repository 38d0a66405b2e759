# The order details page and the delivery statistics tab are driven through
# QTest against the demo venue's cloud stand-in, the orders placed (and their
# cooking places finished) by the order sources in process.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_order_details PRIVATE Qt6::Test standin_cloud_kit standin_order_sources_kit standin_relay_box_kit)
