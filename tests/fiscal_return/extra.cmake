# The fiscal return and correction against the relay-box, Sber and cloud stand-ins.
target_link_libraries(test_fiscal_return PRIVATE standin_relay_box_kit standin_cloud_kit)
