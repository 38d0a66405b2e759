# The selector's tests start from the check-editing fixture, whose relay box is a stand-in.
target_link_libraries(test_product_selector PRIVATE standin_relay_box_kit)
# The view tests tap through the selector.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_product_selector PRIVATE Qt6::Test)
