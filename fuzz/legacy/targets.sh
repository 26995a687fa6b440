# oldest documents' picture text (seeds: the test pictures, written by the seed program)
fuzz_target legacy_picture --prepare fuzz_legacy_picture_seeds -max_len=16384 -dict=fuzz/legacy/picture.dict
