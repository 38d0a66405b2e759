# The floor-plan loads and edits talk to the loopback cloud stand-in.
target_link_libraries(test_floor_plan PRIVATE standin_cloud_kit)
# The till tab of the whole terminal is driven through QTest.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_floor_plan PRIVATE Qt6::Test standin_relay_box_kit)
