# Screens are driven through QTest; the marking checks run against the
# relay box, the marking service and the cloud stand-ins.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_scanning PRIVATE Qt6::Test standin_cloud_kit standin_relay_box_kit standin_marking_service_kit)
