# damaged and hostile compound files (seeds made here and the compound-file fixtures of the tests)
fuzz_target compound_file --prepare fuzz_compound_file_seeds --seeds tests/platform/ole/data -max_len=65536
# sequences of storage operations checked against a model
fuzz_target storage_ops -max_len=512
# container item records, drop file lists and formats offered by other programs
fuzz_target transfer_data -max_len=16384
