# The bill is printed against the relay-box and receipt-printer stand-ins; the
# whole-terminal test drives the editor through QTest against the demo venue.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_guest_bill PRIVATE Qt6::Test standin_cloud_kit standin_relay_box_kit standin_printers_kit)
