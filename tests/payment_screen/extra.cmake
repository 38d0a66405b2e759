# The payment screen against the relay-box stand-in (the payment tests' venue).
target_link_libraries(test_payment_screen PRIVATE standin_relay_box_kit standin_bank_kit Qt6::Test)
