# Kitchen tickets go over TCP to the receipt-printer stand-in, whose reading
# helper turns the bytes back into styled texts.
target_link_libraries(test_kitchen_tickets PRIVATE standin_printers_kit)
