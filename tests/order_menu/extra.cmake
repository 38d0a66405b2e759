# The menu is driven through QTest against the stand-in cloud's demo venue and
# a relay-box stand-in that takes the queued operations.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_order_menu PRIVATE Qt6::Test standin_cloud_kit standin_relay_box_kit)
