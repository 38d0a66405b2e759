# Print jobs go over TCP to the receipt-printer stand-in; golden files hold
# the bytes it must receive.
target_link_libraries(test_printing PRIVATE standin_printers_kit)
target_compile_definitions(test_printing PRIVATE ZELMORA_PRINTING_GOLDEN_DIR="${CMAKE_CURRENT_LIST_DIR}/golden")
# The demo venue's printer rows.
target_link_libraries(test_printing PRIVATE standin_cloud_kit)
# The QR library's texts as UTF-8 (its newer interface).
target_compile_definitions(test_printing PRIVATE ZX_USE_UTF8=1)
