# The production tests send to the cloud stand-in and print on the TSPL printer stand-in.
target_link_libraries(test_production PRIVATE standin_cloud_kit standin_printers_kit)
