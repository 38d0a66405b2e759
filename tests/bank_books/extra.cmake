# The bank books against the Sber, relay-box and cloud stand-ins.
target_link_libraries(test_bank_books PRIVATE standin_bank_kit standin_relay_box_kit standin_cloud_kit)
