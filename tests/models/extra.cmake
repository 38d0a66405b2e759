target_compile_definitions(test_models PRIVATE ZELMORA_MODELS_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/data")
