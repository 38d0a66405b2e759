# Screens are driven through QTest against the cloud stand-in's demo venue.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_settings PRIVATE Qt6::Test standin_cloud_kit standin_relay_box_kit)
