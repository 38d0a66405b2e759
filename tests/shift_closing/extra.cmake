# Shift closing runs against the loopback cloud (checklists), relay-box,
# bank-terminal and receipt-printer stand-ins, and taps through the shift page.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_shift_closing PRIVATE standin_cloud_kit standin_relay_box_kit standin_bank_kit
                                                 standin_printers_kit host_core Qt6::Test)
