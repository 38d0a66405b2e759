# The label tests print on the TSPL printer stand-in.
target_link_libraries(test_labels PRIVATE standin_printers_kit)
