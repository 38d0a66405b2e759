# The label job tests print on the TSPL printer stand-in.
target_link_libraries(test_label_jobs PRIVATE standin_printers_kit)
