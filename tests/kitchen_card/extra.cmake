# The card is driven through QTest against the demo venue's stand-ins and a label printer.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_kitchen_card PRIVATE Qt6::Test standin_cloud_kit standin_relay_box_kit standin_printers_kit)
