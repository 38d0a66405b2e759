# The data check of the catalog generator is tested on altered copies of the data.
target_compile_definitions(test_${name} PRIVATE
  ZELMORA_PYTHON="${ZELMORA_PYTHON}"
  ZELMORA_L10N_GENERATOR="${ZELMORA_L10N_GENERATOR}"
  ZELMORA_L10N_DATA_DIR="${ZELMORA_L10N_DATA_DIR}")
