# Screens are driven through QTest against the stand-in cloud's demo venue;
# the paid check prints its ticket and bill on the receipt-printer stand-in.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_check_editor_terminal PRIVATE Qt6::Test standin_cloud_kit standin_relay_box_kit standin_printers_kit)
