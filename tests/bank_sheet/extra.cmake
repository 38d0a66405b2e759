# The sheet runs against the bank-terminal stand-ins.
target_link_libraries(test_bank_sheet PRIVATE standin_bank_kit)
