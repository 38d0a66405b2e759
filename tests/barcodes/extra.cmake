# The barcode page and the check panels are driven through QTest against the demo venue's stand-ins.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_barcodes PRIVATE Qt6::Test standin_cloud_kit standin_relay_box_kit)
