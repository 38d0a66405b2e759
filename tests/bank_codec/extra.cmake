# The bank codecs against the bank-terminal stand-ins, whose frame code is their own.
target_link_libraries(test_bank_codec PRIVATE standin_bank_kit)
# The demo venue's bank-terminal rows.
target_link_libraries(test_bank_codec PRIVATE standin_cloud_kit)
