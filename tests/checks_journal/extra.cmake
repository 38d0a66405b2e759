# The journal is driven against the cloud and relay-box stand-ins; its GUI tests use QTest.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_checks_journal PRIVATE Qt6::Test standin_cloud_kit standin_relay_box_kit)
