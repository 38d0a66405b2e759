# The kitchen send is tested against the relay-box stand-in.
target_link_libraries(test_kitchen_send PRIVATE standin_relay_box_kit)
# ... and a receipt printer stand-in.
target_link_libraries(test_kitchen_send PRIVATE standin_printers_kit)
