# Screens are driven through QTest against the stand-in cloud's demo venue.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_check_editor_terminal PRIVATE Qt6::Test standin_cloud_kit standin_relay_box_kit)
