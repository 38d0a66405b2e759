# The bill is printed against the relay-box and receipt-printer stand-ins.
target_link_libraries(test_guest_bill PRIVATE standin_relay_box_kit standin_printers_kit)
