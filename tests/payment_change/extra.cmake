# The gift steps talk to the cloud stand-in's gift payments, the payment
# change to the relay-box stand-in's registers.
target_link_libraries(test_payment_change PRIVATE standin_cloud_kit standin_relay_box_kit)
